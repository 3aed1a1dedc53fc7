/*
 * Finds a trade's record inside a ROM by raw offsets and changes its ID in place, through a struct
 * floor_rom that the caller owns. floor_open fills in the descriptor and size, and floor_locate
 * then fills in the game, the record offsets and the span of the names, so whatever uses those
 * must run after it. floor_set_id does a whole commit on a ROM opened for writing: lock, journal
 * check, locate, read, reserve, write, flush. Errors are not returned: they end the process in
 * floor_fail, and the kernel then closes the descriptor and drops its locks.
 */
#include "floorrom.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Where each family keeps the trades and their names. */
static const struct floor_game games[] = {
    { { "ADAE", "APAE" }, 4, 80, { "fielddata", "pokemon_trade", "fld_trade.narc" }, 3,
        { "msgdata", "msg.narc" }, 2, 326 },
    { { "IPKE", "IPGE" }, 13, 84, { "a", "1", "1", "2" }, 4, { "a", "0", "2", "7" }, 4, 200 },
};

/* Built byte by byte, so neither the host's byte order nor alignment matters: 34 12 gives 0x1234. */
static uint32_t le16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
static uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

void floor_fail(const char* what)
{
    /* Failed format checks set no errno, so a zero errno is what selects "bad data". */
    fprintf(stderr, "floor: %s: %s\n", what, errno ? strerror(errno) : "bad data");
    exit(1);
}

void floor_open(struct floor_rom* rom, const char* path, int flags)
{
    struct stat st;
    memset(rom, 0, sizeof *rom);
    rom->path = path;
    rom->fd = open(path, flags | O_CLOEXEC | O_NOCTTY);
    if (rom->fd < 0 || fstat(rom->fd, &st) != 0 || !S_ISREG(st.st_mode))
        floor_fail(path);
    rom->size = st.st_size;
}

void floor_no_journal(const struct floor_rom* rom)
{
    char journal[4096];
    snprintf(journal, sizeof journal, "%s.quendle-journal", rom->path);
    const int fd = open(journal, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    /* Only ENOENT passes. A journal that exists but can't be opened must stop the command too. */
    if (fd >= 0 || errno != ENOENT)
        floor_fail("a journal lies beside the ROM");
    /* Clears the expected ENOENT, or a later format error would be reported as a missing file. */
    errno = 0;
}

void floor_pread(const struct floor_rom* rom, void* to, size_t count, off_t at)
{
    /* A read may end exactly at the size but not pass it, and a short read counts as a failure. */
    if (at < 0 || at + (off_t)count > rom->size || pread(rom->fd, to, count, at) != (ssize_t)count)
        floor_fail("pread");
}

/* The file id of a path, walked through the name table in memory. */
static uint32_t find_file(const uint8_t* fnt, size_t size, const char* const* parts, int count)
{
    uint32_t dir = 0;
    for (int depth = 0; depth < count; ++depth) {
        const int last = depth + 1 == count;
        const size_t len = strlen(parts[depth]);
        /* Each directory has an 8-byte row: the offset of its entry list, then the id of its first
           file. Row 0 is the root. */
        if ((size_t)dir * 8 + 8 > size)
            floor_fail("file name table");
        size_t at = le32(fnt + dir * 8);
        uint32_t id = le16(fnt + dir * 8 + 4);
        int found = 0;
        while (!found) {
            /* A zero length byte ends a directory's list, so the name isn't there. */
            if (at >= size || fnt[at] == 0)
                floor_fail("no such file in the ROM");
            const int is_dir = fnt[at] & 0x80;
            const size_t n = fnt[at] & 0x7F;
            const size_t entry = 1 + n + (is_dir ? 2 : 0);
            /* Checked before the name is compared or the directory id read, as both lie within the
               entry. */
            if (at + entry > size)
                floor_fail("file name table");
            const int same = n == len && memcmp(fnt + at + 1, parts[depth], n) == 0;
            if (is_dir && !last && same) {
                /* Directory ids count from 0xF000, so 0xF003 means row 3, at byte 24. A smaller id
                   wraps to a huge row, which the bound check above refuses. */
                dir = le16(fnt + at + 1 + n) - 0xF000;
                found = 1;
            } else if (!is_dir) {
                if (last && same)
                    return id;
                /* Only files use up ids; a subdirectory's entry leaves the count alone. */
                ++id;
            }
            at += entry;
        }
    }
    floor_fail("no such file in the ROM");
    return 0;
}

struct narc {
    off_t entries; /* the member table's first entry */
    off_t data; /* the first byte of the members' image */
    int count;
};

/* Its header and member count, the table's end with the name section's head,
 * and the image section's head: three reads. */
static struct narc open_narc(const struct floor_rom* rom, off_t start, int member, uint8_t* entry)
{
    uint8_t head[28];
    floor_pread(rom, head, sizeof head, start);
    if (memcmp(head, "NARC", 4) != 0 || memcmp(head + 16, "BTAF", 4) != 0)
        floor_fail("not a NARC archive");
    const off_t members = start + 16;
    const off_t names = members + le32(head + 20);
    const int count = (int)le16(head + 24);
    /* A member of -1 passes here and asks for the whole table. */
    if (member >= count)
        floor_fail("member count");
    struct narc narc = { members + 12, 0, count };
    uint8_t tail[8];
    if (member < 0) {
        /* Every entry and the next section's head in one read. */
        const size_t n = (size_t)count * 8;
        uint8_t table[FLOOR_MAX_TRADES * 8 + 8];
        /* This must come before the reads: it bounds n, so that the entries and the 8 bytes after
           them fit in table. */
        if (count != rom->game->trades)
            floor_fail("trade archive");
        /* With no gap before the name section, one read serves both: 4 trades take 32 bytes of
           entries and 8 of section head. */
        if ((off_t)(narc.entries + n) == names) {
            floor_pread(rom, table, n + 8, narc.entries);
            memcpy(tail, table + n, 8);
        } else {
            floor_pread(rom, table, n, narc.entries);
            floor_pread(rom, tail, 8, names);
        }
        memcpy(entry, table, n);
    } else {
        floor_pread(rom, entry, 8, narc.entries + (off_t)member * 8);
        floor_pread(rom, tail, 8, names);
    }
    if (memcmp(tail, "BTNF", 4) != 0)
        floor_fail("no BTNF section");
    uint8_t image[8];
    floor_pread(rom, image, sizeof image, names + le32(tail + 4));
    if (memcmp(image, "GMIF", 4) != 0)
        floor_fail("no GMIF section");
    /* Member offsets count from just past the image section's 8-byte head. */
    narc.data = names + le32(tail + 4) + 8;
    return narc;
}

void floor_locate(struct floor_rom* rom)
{
    uint8_t header[0x50];
    floor_pread(rom, header, sizeof header, 0);
    rom->game = NULL;
    for (size_t i = 0; i < sizeof games / sizeof games[0] && !rom->game; ++i)
        for (int c = 0; c < 2; ++c)
            if (memcmp(header + 12, games[i].codes[c], 4) == 0)
                rom->game = &games[i];
    if (!rom->game)
        floor_fail("not a game these floors know");
    const struct floor_game* game = rom->game;
    const off_t fnt_at = le32(header + 0x40);
    const size_t fnt_size = le32(header + 0x44);
    const off_t fat_at = le32(header + 0x48);
    uint8_t* fnt = malloc(fnt_size);
    if (!fnt)
        floor_fail("malloc");
    floor_pread(rom, fnt, fnt_size, fnt_at);
    const uint32_t trades = find_file(fnt, fnt_size, game->trade_path, game->trade_depth);
    const uint32_t messages = find_file(fnt, fnt_size, game->message_path, game->message_depth);
    free(fnt);

    uint8_t fat[8];
    /* An allocation entry is 8 bytes, start then end; only the start is needed to open an archive. */
    floor_pread(rom, fat, sizeof fat, fat_at + (off_t)trades * 8);
    uint8_t entries[FLOOR_MAX_TRADES * 8];
    const struct narc trade = open_narc(rom, le32(fat), -1, entries);
    for (int i = 0; i < game->trades; ++i)
        rom->records[i] = trade.data + le32(entries + i * 8);

    floor_pread(rom, fat, sizeof fat, fat_at + (off_t)messages * 8);
    uint8_t entry[8];
    const struct narc message = open_narc(rom, le32(fat), game->names_member, entry);
    rom->names = message.data + le32(entry);
    rom->message_entries = message.entries;
    rom->message_count = message.count;
    /* End less start. Callers compare it with their buffer before reading the names. */
    rom->names_size = le32(entry + 4) - le32(entry);
}

void floor_lock(const struct floor_rom* rom, off_t at, off_t length)
{
    struct flock range;
    /* Open-file-description locks require l_pid to be 0, which this sets. */
    memset(&range, 0, sizeof range);
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = at;
    range.l_len = length;
    /* F_OFD_SETLK doesn't wait: a conflicting lock held elsewhere ends the process at once. */
    if (fcntl(rom->fd, F_OFD_SETLK, &range) != 0)
        floor_fail("lock");
}

void floor_lock_commit(const struct floor_rom* rom, int trades)
{
    floor_lock(rom, 12, 4);
    /* Uses the offsets and record size from floor_locate, which must have run. */
    for (int i = 0; i < trades; ++i)
        floor_lock(rom, rom->records[i], (off_t)rom->game->record_size);
}

void floor_close(struct floor_rom* rom)
{
    /* Closing also releases the locks taken through this descriptor. */
    if (close(rom->fd) != 0)
        floor_fail("close");
    rom->fd = -1;
}

void floor_print(const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t n = write(STDOUT_FILENO, text, length);
        if (n <= 0)
            floor_fail("write");
        /* write may take only part of the text, so the loop goes on from where it stopped. */
        text += n;
        length -= (size_t)n;
    }
}

void floor_hold_signals(sigset_t* before)
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGPIPE);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigprocmask(SIG_BLOCK, &held, before);
}

void floor_begin_commit(struct floor_rom* rom)
{
    floor_lock(rom, 12, 4);
    floor_no_journal(rom);
    struct stat st;
    if (fstat(rom->fd, &st) != 0)
        floor_fail("fstat");
    /* Replaces the size from floor_open, which could have changed before the lock was held. Later
       reads are bounded by it and floor_set_id compares against it. */
    rom->size = st.st_size;
}

void floor_set_id(struct floor_rom* rom, int trade, unsigned id, uint8_t* old)
{
    floor_begin_commit(rom);
    floor_locate(rom);
    /* Only the upper bound is checked: trade counts from 0 and callers refuse negatives. `old`
       must have room for a full record. */
    if (trade >= rom->game->trades)
        floor_fail("no such trade");
    const off_t record = rom->records[trade];
    floor_lock(rom, record, (off_t)rom->game->record_size);
    floor_pread(rom, old, rom->game->record_size, record);
    /* Low byte first: 0x1234 is stored as 34 12. */
    const uint8_t value[2] = { (uint8_t)id, (uint8_t)(id >> 8) };
    const off_t at = record + FLOOR_ID_OFFSET;
    /* Reserving first makes a full disk fail here, before any byte of the record has changed. */
    if (fallocate(rom->fd, FALLOC_FL_KEEP_SIZE, at, 2) != 0)
        floor_fail("fallocate");
    sigset_t before;
    floor_hold_signals(&before);
    struct stat st;
    if (pwrite(rom->fd, value, 2, at) != 2 || fdatasync(rom->fd) != 0)
        floor_fail("write");
    if (fstat(rom->fd, &st) != 0 || st.st_size != rom->size)
        floor_fail("size");
    /* A signal held since the write is delivered here, after the flush and the size check. */
    sigprocmask(SIG_SETMASK, &before, NULL);
}
