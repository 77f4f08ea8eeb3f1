// The calls the program makes into the page (src/frontend/web/page_bridge.h). Those
// that wait hand Asyncify a promise; the program resumes when it settles.
mergeInto(LibraryManager.library, {
  page_next_event: function (timeout) {
    return Asyncify.handleAsync(() => KelvantoPage.nextEvent(timeout));
  },
  page_answer_text: function (buffer, capacity) {
    KelvantoPage.copyToMemory(KelvantoPage.answerText(), buffer, capacity);
  },
  page_reading: function (read, waiting) {
    KelvantoPage.reading(read, waiting);
  },
  page_show_picture: function (rgba) {
    KelvantoPage.showPicture(rgba);
  },
  page_yield: function () {
    return Asyncify.handleAsync(() => KelvantoPage.yieldToPage());
  },
  page_held_kind: function (name) {
    return KelvantoPage.heldKind(KelvantoPage.stringFromMemory(name));
  },
  page_open_document: function (name) {
    return KelvantoPage.openDocument(KelvantoPage.stringFromMemory(name));
  },
  page_read_held_slice: function (offset, buffer, size) {
    return KelvantoPage.readHeldSlice(offset, buffer, size);
  },
  page_fetch_slice: function (offset) {
    return Asyncify.handleAsync(() => KelvantoPage.fetchSlice(offset));
  },
  page_open_output: function (name) {
    const text = KelvantoPage.stringFromMemory(name);
    return Asyncify.handleAsync(() => KelvantoPage.openOutput(text));
  },
  page_write_output: function (output, bytes, size) {
    return KelvantoPage.writeOutput(output, bytes, size);
  },
  page_drain_output: function (output) {
    return Asyncify.handleAsync(() => KelvantoPage.drainOutput(output));
  },
  page_close_output: function (output) {
    return Asyncify.handleAsync(() => KelvantoPage.closeOutput(output));
  },
  page_abandon_output: function (output) {
    KelvantoPage.abandonOutput(output);
  },
  page_syntax_name: function (buffer, capacity) {
    KelvantoPage.copyToMemory(KelvantoPage.syntaxName(), buffer, capacity);
  },
  page_error_text: function (buffer, capacity) {
    KelvantoPage.copyToMemory(KelvantoPage.errorText(), buffer, capacity);
  },
  page_finished: function (status, lines) {
    KelvantoPage.finished(status, KelvantoPage.stringFromMemory(lines));
  },
});
