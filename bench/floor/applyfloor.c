/* The floor of "quendle-trades apply CHANGES ROM...", one change of one field
 * for many ROMs: for each ROM what the set floor does (open read-write, find
 * the trade, lock the commit and the record, look again under the locks,
 * write the field with the signals held off, flush once, check the size),
 * and one line a ROM. */
#include "floorrom.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s TRADE ID ROM...\n", argv[0]);
        return 2;
    }
    const int trade = atoi(argv[1]) - 1;
    const unsigned id = (unsigned)strtoul(argv[2], NULL, 0);
    if (trade < 0 || id > 0xFFFF)
        return 2;
    for (int i = 3; i < argc; ++i) {
        struct floor_rom rom;
        floor_open(&rom, argv[i], O_RDWR);
        floor_no_journal(&rom);
        floor_locate(&rom);
        if (trade >= rom.game->trades)
            floor_fail("no such trade");
        const off_t record = rom.records[trade];
        floor_lock(&rom, 12, 4);
        floor_lock(&rom, record, (off_t)rom.game->record_size);
        floor_no_journal(&rom);
        struct stat st;
        if (fstat(rom.fd, &st) != 0)
            floor_fail("fstat");
        rom.size = st.st_size;
        floor_locate(&rom);
        if (rom.records[trade] != record)
            floor_fail("the trade moved");
        uint8_t bytes[FLOOR_MAX_RECORD_SIZE];
        floor_pread(&rom, bytes, rom.game->record_size, record);
        const uint8_t value[2] = { (uint8_t)id, (uint8_t)(id >> 8) };
        const off_t at = record + FLOOR_ID_OFFSET;
        if (fallocate(rom.fd, FALLOC_FL_KEEP_SIZE, at, 2) != 0)
            floor_fail("fallocate");
        sigset_t held, before;
        sigemptyset(&held);
        sigaddset(&held, SIGPIPE);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        sigaddset(&held, SIGHUP);
        sigprocmask(SIG_BLOCK, &held, &before);
        if (pwrite(rom.fd, value, 2, at) != 2 || fdatasync(rom.fd) != 0)
            floor_fail("write");
        if (fstat(rom.fd, &st) != 0 || st.st_size != rom.size)
            floor_fail("size");
        sigprocmask(SIG_SETMASK, &before, NULL);
        floor_close(&rom);
        char text[4200];
        const int n = snprintf(text, sizeof text, "%s: saved, 1 changed\n", argv[i]);
        floor_print(text, (size_t)n);
    }
    return 0;
}
