#!/usr/bin/env python3
"""Writes a zip archive whose bytes follow from the files alone.

    make-zip.py <archive> <folder> <epoch> <file>...

Each file goes into <folder>/ of the archive, in byte order of the names,
deflated, with <epoch> (seconds since 1970, UTC; 1980 at the earliest, the
format's first year) as its time, fixed permissions and no owner or extra
fields of the machine that made it.
"""
import sys
import time
import zipfile

ZIP_FIRST_EPOCH = 315532800  # seconds: 1980-01-01 00:00:00 UTC
DEFLATE_LEVEL = 9
ZIP_SYSTEM_UNIX = 3
UNIX_REGULAR_FILE_0644 = 0o100644


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    archive, folder, epoch = argv[1], argv[2], int(argv[3])
    date_time = time.gmtime(max(epoch, ZIP_FIRST_EPOCH))[:6]
    with zipfile.ZipFile(archive, "w") as out:
        for name in sorted(argv[4:], key=lambda n: n.encode("utf-8")):
            entry = zipfile.ZipInfo(folder + "/" + name, date_time)
            # The same permissions whatever the umask: rw-r--r-- for unzip on
            # Unix; Windows reads none of it.
            entry.create_system = ZIP_SYSTEM_UNIX
            entry.external_attr = UNIX_REGULAR_FILE_0644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(name, "rb") as source:
                out.writestr(entry, source.read(), compresslevel=DEFLATE_LEVEL)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
