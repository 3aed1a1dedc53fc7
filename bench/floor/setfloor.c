/* The floor of "quendle-trades set ROM TRADE --id VALUE", a change of one
 * field: open the ROM read-write and find the trade; lock the commit and the
 * record; under the locks see that no journal lies beside it, find the trade
 * again and read its record; reserve the bytes, write them with the signals
 * held off, flush once and check the size. */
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
    if (argc != 4) {
        fprintf(stderr, "usage: %s ROM TRADE ID\n", argv[0]);
        return 2;
    }
    const int trade = atoi(argv[2]) - 1;
    const unsigned id = (unsigned)strtoul(argv[3], NULL, 0);
    if (trade < 0 || id > 0xFFFF)
        return 2;
    struct floor_rom rom;
    floor_open(&rom, argv[1], O_RDWR);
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

    char text[128];
    const int n = snprintf(text, sizeof text, "trade %d: id %u -> %u\n", trade + 1,
        bytes[FLOOR_ID_OFFSET] | bytes[FLOOR_ID_OFFSET + 1] << 8, id);
    floor_print(text, (size_t)n);
    return 0;
}
