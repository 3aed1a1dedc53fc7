/* The floor of "quendle-trades show ROM": open the ROM, see that no journal
 * lies beside it, find the trades and their names through the file table,
 * read every record and the names' message file, print a table. */
#include "floorrom.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s ROM\n", argv[0]);
        return 2;
    }
    struct floor_rom rom;
    floor_open(&rom, argv[1], O_RDONLY);
    floor_no_journal(&rom);
    floor_locate(&rom);
    const int trades = rom.game->trades;
    const int record_size = (int)rom.game->record_size;
    uint8_t records[FLOOR_MAX_TRADES][FLOOR_MAX_RECORD_SIZE];
    for (int i = 0; i < trades; ++i)
        floor_pread(&rom, records[i], (size_t)record_size, rom.records[i]);
    uint8_t names[16384];
    if (rom.names_size > sizeof names)
        floor_fail("names' file");
    floor_pread(&rom, names, rom.names_size, rom.names);
    floor_close(&rom);

    /* Every field of every record as a number, and the names' bytes. */
    char text[40960];
    size_t length = 0;
    for (int i = 0; i < trades; ++i) {
        length += (size_t)snprintf(text + length, sizeof text - length, "%d", i + 1);
        for (int at = 0; at < record_size; at += 4) {
            const uint8_t* p = records[i] + at;
            const unsigned value = p[0] | p[1] << 8 | p[2] << 16 | (unsigned)p[3] << 24;
            length += (size_t)snprintf(text + length, sizeof text - length, " %u", value);
        }
        text[length++] = '\n';
    }
    for (size_t i = 0; i < rom.names_size && length + 4 < sizeof text; ++i)
        length += (size_t)snprintf(text + length, sizeof text - length, "%02x", names[i]);
    text[length++] = '\n';
    floor_print(text, length);
    return 0;
}
