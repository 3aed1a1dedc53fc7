/* What each flush of a journalled commit costs on the disk under the current
 * folder: the ROM's writes and fdatasync alone, then a small journal created
 * and fsynced, named and its folder flushed, removed and its folder flushed,
 * and a journal created and removed with no flush at all. Prints the mean of
 * each over N rounds (default 40). Run it in the folder to measure. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static void check(int ok, const char* what)
{
    if (!ok) {
        perror(what);
        exit(1);
    }
}

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 40;
    char bytes[8192];
    memset(bytes, 0xAB, sizeof bytes);
    const int rom = open("flushcosts.rom", O_RDWR | O_CREAT | O_TRUNC, 0644);
    check(rom >= 0 && ftruncate(rom, 64 << 20) == 0 && fsync(rom) == 0, "flushcosts.rom");
    const int folder = open(".", O_RDONLY | O_DIRECTORY);
    check(folder >= 0, ".");
    double spent[5] = { 0 };
    for (int i = 0; i < rounds; ++i) {
        double t[6];
        t[0] = now();
        check(pwrite(rom, bytes, 4096, 1 << 20) == 4096 && pwrite(rom, bytes, 8, 4096) == 8
                && pwrite(rom, bytes, 512, 0) == 512 && fdatasync(rom) == 0,
            "rom");
        t[1] = now();
        int j = open("flushcosts.part", O_WRONLY | O_CREAT | O_EXCL, 0644);
        check(j >= 0 && write(j, bytes, 200) == 200 && fsync(j) == 0 && close(j) == 0, "journal");
        t[2] = now();
        check(rename("flushcosts.part", "flushcosts.journal") == 0 && fsync(folder) == 0, "name");
        t[3] = now();
        check(unlink("flushcosts.journal") == 0 && fsync(folder) == 0, "remove");
        t[4] = now();
        j = open("flushcosts.part", O_WRONLY | O_CREAT | O_EXCL, 0644);
        check(j >= 0 && write(j, bytes, 200) == 200 && close(j) == 0
                && unlink("flushcosts.part") == 0,
            "unflushed journal");
        t[5] = now();
        for (int k = 0; k < 5; ++k)
            spent[k] += t[k + 1] - t[k];
    }
    unlink("flushcosts.rom");
    const char* what[5] = { "ROM writes and fdatasync", "journal created and fsynced",
        "journal named, folder fsynced", "journal removed, folder fsynced",
        "journal created and removed, no flush" };
    for (int k = 0; k < 5; ++k)
        printf("%-40s %6.0f us\n", what[k], spent[k] / rounds);
    return 0;
}
