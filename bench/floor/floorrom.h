/* The least a command of quendle-trades has to ask of the system, in plain C
 * on libc alone: the floors its benchmarks run beside the program. Each
 * function makes the system calls a correct command makes and no other, with
 * reads of exactly the bytes it needs. A failure ends the process with
 * status 1, so that a broken floor never times as a fast one. */
#ifndef QUENDLE_FLOORROM_H
#define QUENDLE_FLOORROM_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#define FLOOR_TRADES 4
#define FLOOR_RECORD_SIZE 80
#define FLOOR_ID_OFFSET 0x20

struct floor_rom {
    int fd;
    const char* path;
    off_t size;
    off_t records[FLOOR_TRADES];
    off_t names;
    size_t names_size;
};

void floor_fail(const char* what);

/* open (read-only or read-write), fstat for the type and size. */
void floor_open(struct floor_rom* rom, const char* path, int flags);
/* That no rollback journal lies beside the ROM (one open that fails). */
void floor_no_journal(const struct floor_rom* rom);
/* The header's fields, the whole file name table, the two allocation
 * entries, the headers of the trade archive and of the message archive. */
void floor_locate(struct floor_rom* rom);
void floor_pread(const struct floor_rom* rom, void* to, size_t count, off_t at);
/* An open-file-description write lock on the span, taken at once. */
void floor_lock(const struct floor_rom* rom, off_t at, off_t length);
/* The commit lock on the game code (bytes 12 to 15) and each record's. */
void floor_lock_commit(const struct floor_rom* rom, int trades);
void floor_close(struct floor_rom* rom);
/* Everything in `text` to the standard output. */
void floor_print(const char* text, size_t length);

#endif
