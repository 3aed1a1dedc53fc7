/* The reads of "quendle-trades set ROM TRADE --nickname NAME": open the ROM
 * read-write and take the commit lock; under it see that no journal lies
 * beside it, find the names' message file, read it and the message archive's
 * member table whole (a member is written only where it shares no byte with
 * another), lock the file, reserve and write it, flush once and check the
 * size. Encoding the name is the program's own work: the floor writes the
 * file's bytes back as they were, so only its system calls and bytes read
 * stand beside the program's. */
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
    if (argc != 2) {
        fprintf(stderr, "usage: %s ROM\n", argv[0]);
        return 2;
    }
    struct floor_rom rom;
    floor_open(&rom, argv[1], O_RDWR);
    floor_begin_commit(&rom);
    floor_locate(&rom);
    uint8_t names[16384];
    if (rom.names_size > sizeof names)
        floor_fail("names' file");
    floor_pread(&rom, names, rom.names_size, rom.names);
    const size_t table = (size_t)rom.message_count * 8;
    uint8_t* entries = malloc(table ? table : 1);
    if (!entries)
        floor_fail("malloc");
    floor_pread(&rom, entries, table, rom.message_entries);
    free(entries);
    floor_lock(&rom, rom.names, (off_t)rom.names_size);
    if (fallocate(rom.fd, FALLOC_FL_KEEP_SIZE, rom.names, (off_t)rom.names_size) != 0)
        floor_fail("fallocate");
    sigset_t before;
    floor_hold_signals(&before);
    struct stat st;
    if (pwrite(rom.fd, names, rom.names_size, rom.names) != (ssize_t)rom.names_size
        || fdatasync(rom.fd) != 0)
        floor_fail("write");
    if (fstat(rom.fd, &st) != 0 || st.st_size != rom.size)
        floor_fail("size");
    sigprocmask(SIG_SETMASK, &before, NULL);
    floor_close(&rom);
    floor_print("nickname written\n", 17);
    return 0;
}
