/* The floor of "quendle-trades make-patch ORIGINAL EDITED -o PATCH": the least
 * a BPS patch needs. Read both files once, in chunks, compare them and take
 * their CRC-32s (zlib's), and write the bytes that differ into a new file
 * beside PATCH, flushed and renamed into place, the folder flushed after. */
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

enum { CHUNK = 1 << 20 };

static int open_or_die(const char* path, int flags)
{
    const int fd = open(path, flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        perror(path);
        exit(3);
    }
    return fd;
}

static ssize_t read_full(int fd, unsigned char* data, size_t count, off_t at)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, data + done, count - done, at + (off_t)done);
        if (n < 0)
            exit(3);
        if (n == 0)
            break;
        done += (size_t)n;
    }
    return (ssize_t)done;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s ORIGINAL EDITED PATCH\n", argv[0]);
        return 2;
    }
    const int a = open_or_die(argv[1], O_RDONLY);
    const int b = open_or_die(argv[2], O_RDONLY);
    char part[4096];
    snprintf(part, sizeof part, "%s.part", argv[3]);
    const int out = open_or_die(part, O_WRONLY | O_CREAT | O_TRUNC);
    unsigned char* x = malloc(CHUNK);
    unsigned char* y = malloc(CHUNK);
    uLong ca = crc32(0, Z_NULL, 0), cb = ca;
    for (off_t at = 0;; at += CHUNK) {
        const ssize_t n = read_full(a, x, CHUNK, at);
        const ssize_t m = read_full(b, y, CHUNK, at);
        ca = crc32(ca, x, (uInt)n);
        cb = crc32(cb, y, (uInt)m);
        if (n != m || memcmp(x, y, (size_t)n) != 0) {
            size_t kept = 0;
            for (ssize_t i = 0; i < m; ++i)
                if (i >= n || x[i] != y[i])
                    x[kept++] = y[i]; /* x is read again for the next chunk */
            if (write(out, x, kept) != (ssize_t)kept)
                return 3;
        }
        if (n < CHUNK && m < CHUNK)
            break;
    }
    unsigned char crcs[8];
    for (int i = 0; i < 4; ++i) {
        crcs[i] = (unsigned char)(ca >> (8 * i));
        crcs[4 + i] = (unsigned char)(cb >> (8 * i));
    }
    if (write(out, crcs, sizeof crcs) != sizeof crcs || fsync(out) != 0 || close(out) != 0)
        return 3;
    if (rename(part, argv[3]) != 0)
        return 3;
    char folder[4096];
    snprintf(folder, sizeof folder, "%s", argv[3]);
    const int dir = open_or_die(dirname(folder), O_RDONLY | O_DIRECTORY);
    fsync(dir);
    close(dir);
    return 0;
}
