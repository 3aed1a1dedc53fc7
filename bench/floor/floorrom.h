/* The least a command of quendle-trades has to ask of the system, in plain C
 * on libc alone: the floors its benchmarks run beside the program. Each
 * function makes the system calls a correct command makes and no other, with
 * reads of exactly the bytes it needs. A failure ends the process with
 * status 1, so that a broken floor never times as a fast one. */
#ifndef QUENDLE_FLOORROM_H
#define QUENDLE_FLOORROM_H

#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

/* The most trades a game has, the largest record, and where the trainer's ID
 * lies in every game's record. */
#define FLOOR_MAX_TRADES 13
#define FLOOR_MAX_RECORD_SIZE 84
#define FLOOR_ID_OFFSET 0x20

/* What sets a family's ROMs apart for these commands. */
struct floor_game {
    const char* codes[2]; /* the game codes at 0x0C */
    int trades;
    size_t record_size;
    const char* trade_path[4];
    int trade_depth;
    const char* message_path[4];
    int message_depth;
    int names_member;
};

struct floor_rom {
    int fd;
    const char* path;
    off_t size;
    const struct floor_game* game; /* set by floor_locate, from the header */
    off_t records[FLOOR_MAX_TRADES];
    off_t names;
    size_t names_size;
    /* The message archive's member table, read whole before a member is
     * written, to see that the member shares no byte with another. */
    off_t message_entries;
    int message_count;
};

void floor_fail(const char* what);

/* open (read-only or read-write), fstat for the type and size. */
void floor_open(struct floor_rom* rom, const char* path, int flags);
/* That no rollback journal lies beside the ROM (one open that fails). */
void floor_no_journal(const struct floor_rom* rom);
/* The game from the header's code, the header's fields, the whole file name table, the two
 * allocation entries, the headers of the trade archive and of the message archive. */
void floor_locate(struct floor_rom* rom);
void floor_pread(const struct floor_rom* rom, void* to, size_t count, off_t at);
/* An open-file-description write lock on the span, taken at once. */
void floor_lock(const struct floor_rom* rom, off_t at, off_t length);
/* The commit lock on the game code (bytes 12 to 15) and each record's. */
void floor_lock_commit(const struct floor_rom* rom, int trades);
void floor_close(struct floor_rom* rom);
/* Holds off SIGPIPE, SIGINT, SIGTERM and SIGHUP around a commit's writes;
 * the mask as it was goes to `before`. */
void floor_hold_signals(sigset_t* before);
/* A set of one trade's ID on a ROM open read-write: lock the commit and the
 * record; under the locks see that no journal lies beside it, find the trade
 * again and read its record into `old`; reserve the two bytes, write them with
 * the signals held off, flush once and check the size. */
void floor_set_id(struct floor_rom* rom, int trade, unsigned id, uint8_t* old);
/* Takes the commit lock, exclusive, before anything is read; checks under it
 * that no journal lies beside the ROM; and reads the size under it. */
void floor_begin_commit(struct floor_rom* rom);
/* Everything in `text` to the standard output. */
void floor_print(const char* text, size_t length);

#endif
