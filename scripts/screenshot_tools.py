"""Helpers of take_screenshots.sh.

  screenshot_tools.py run PIDFILE KEYFIFO LOG -- PROGRAM [ARGS...]
      Runs PROGRAM on a pseudo-terminal (the window opens only when standard input is a
      terminal), writes its process id to PIDFILE, copies what it prints to LOG, and
      passes to it whatever is written to KEYFIFO (for a program that reads its keys
      from the terminal). Exits with the program's exit status.
  screenshot_tools.py png XWD X Y WIDTH HEIGHT OUT.png
      Cuts the rectangle out of the X screen dump that Xvfb keeps in its -fbdir folder
      and writes it as a PNG.
"""
import os
import pty
import select
import struct
import sys
import zlib


def run(pidfile, keyfifo, log_path, argv):
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(argv[0], argv)
    with open(pidfile, "w") as f:
        f.write(f"{pid}\n")
    keys = os.open(keyfifo, os.O_RDWR | os.O_NONBLOCK)  # read-write: never sees end of file
    with open(log_path, "wb") as log:
        while True:
            ready, _, _ = select.select([fd, keys], [], [], 1.0)
            if keys in ready:
                os.write(fd, os.read(keys, 4096))
            if fd in ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    break
                if not data:
                    break
                log.write(data)
                log.flush()
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    if version != 7:
        raise SystemExit(f"{path}: not an X window dump (version {version})")
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    offset = header_size + 12 * ncolors
    if bits_per_pixel not in (24, 32):
        raise SystemExit(f"{path}: {bits_per_pixel} bits per pixel; run Xvfb with depth 24")
    return data, offset, width, height, byte_order, bits_per_pixel // 8, bytes_per_line, masks


def shift_of(mask):
    return (mask & -mask).bit_length() - 1


def png(xwd_path, x, y, width, height, out_path):
    data, offset, screen_w, screen_h, byte_order, pixel_bytes, stride, masks = read_xwd(xwd_path)
    x, y = max(0, x), max(0, y)
    width, height = min(width, screen_w - x), min(height, screen_h - y)
    endian = "little" if byte_order == 0 else "big"
    shifts = [shift_of(m) for m in masks]
    rows = bytearray()
    for row in range(y, y + height):
        rows.append(0)  # no filter
        start = offset + row * stride + x * pixel_bytes
        for col in range(width):
            pixel = int.from_bytes(data[start + col * pixel_bytes:start + (col + 1) * pixel_bytes], endian)
            for mask, shift in zip(masks, shifts):
                rows.append((pixel & mask) >> shift)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(out_path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    if sys.argv[1] == "run" and sys.argv[5] == "--":
        sys.exit(run(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[6:]))
    if sys.argv[1] == "png":
        x, y, w, h = (int(v) for v in sys.argv[3:7])
        png(sys.argv[2], x, y, w, h, sys.argv[7])
        sys.exit(0)
    raise SystemExit(__doc__)
