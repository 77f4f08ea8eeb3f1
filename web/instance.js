// Runs inside each instance of the program: the page reads and writes this instance's
// memory (its view is replaced when the memory grows, hence a function).
KelvantoPage.attach(() => HEAPU8);
