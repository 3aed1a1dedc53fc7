/* The floor of "quendle-trades set ROM TRADE --id VALUE", a change of one
 * field: open the ROM read-write and take the commit lock; under it see that
 * no journal lies beside it, find the trade, lock and read its record;
 * reserve the bytes, write them with the signals held off, flush once and
 * check the size. */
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
    uint8_t bytes[FLOOR_MAX_RECORD_SIZE];
    floor_set_id(&rom, trade, id, bytes);
    floor_close(&rom);

    char text[128];
    const int n = snprintf(text, sizeof text, "trade %d: id %u -> %u\n", trade + 1,
        bytes[FLOOR_ID_OFFSET] | bytes[FLOOR_ID_OFFSET + 1] << 8, id);
    floor_print(text, (size_t)n);
    return 0;
}
