/* The floor of "quendle-trades apply CHANGES ROM...", one change of one field
 * for many ROMs: for each ROM what the set floor does (open read-write, lock
 * the commit, find the trade under it, lock and read the record, write the
 * field with the signals held off, flush once, check the size), and one line
 * a ROM. */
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
        uint8_t bytes[FLOOR_MAX_RECORD_SIZE];
        floor_set_id(&rom, trade, id, bytes);
        floor_close(&rom);
        char text[4200];
        const int n = snprintf(text, sizeof text, "%s: saved, 1 changed\n", argv[i]);
        floor_print(text, (size_t)n);
    }
    return 0;
}
