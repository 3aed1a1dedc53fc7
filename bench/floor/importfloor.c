/* The floor of "quendle-trades import ROM FILE" that changes every trade: what a change of one
 * field does (see setfloor.c), with the document read whole, the records and the names read once
 * under the commit lock for the plan, every record locked, and a rollback journal beside the ROM, since several places
 * are written: the journal created, written and flushed, the folder flushed; the ROM written and
 * flushed once; the journal removed and the folder flushed again. The new ID of each trade comes
 * from the command line, as parsing the document is the program's own work. */
#include "floorrom.h"

#include <fcntl.h>
#include <libgen.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void sync_folder(const char* path)
{
    char copy[4096];
    snprintf(copy, sizeof copy, "%s", path);
    const int fd = open(dirname(copy), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0 || close(fd) != 0)
        floor_fail("folder");
}

static void read_document(const char* path)
{
    static char text[1 << 20];
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        floor_fail(path);
    for (size_t got = 0;;) {
        const ssize_t n = read(fd, text + got, sizeof text - got);
        if (n < 0)
            floor_fail(path);
        if (n == 0)
            break;
        got += (size_t)n;
    }
    close(fd);
}

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 3 + FLOOR_MAX_TRADES) {
        fprintf(stderr, "usage: %s ROM FILE ID...  (one ID for each trade)\n", argv[0]);
        return 2;
    }
    unsigned ids[FLOOR_MAX_TRADES];
    for (int i = 0; i + 3 < argc; ++i)
        ids[i] = (unsigned)strtoul(argv[3 + i], NULL, 0) & 0xFFFF;
    struct floor_rom rom;
    floor_open(&rom, argv[1], O_RDWR);
    floor_begin_commit(&rom);
    floor_locate(&rom);
    const int trades = rom.game->trades;
    const size_t record_size = rom.game->record_size;
    if (argc != 3 + trades)
        floor_fail("not one ID for each trade");
    read_document(argv[2]);
    uint8_t records[FLOOR_MAX_TRADES][FLOOR_MAX_RECORD_SIZE];
    uint8_t names[16384];
    if (rom.names_size > sizeof names)
        floor_fail("names' file");
    for (int i = 0; i < trades; ++i) {
        floor_pread(&rom, records[i], record_size, rom.records[i]);
        if (i == 0)
            floor_pread(&rom, names, rom.names_size, rom.names);
    }
    for (int i = 0; i < trades; ++i) {
        floor_lock(&rom, rom.records[i], (off_t)record_size);
        if (fallocate(rom.fd, FALLOC_FL_KEEP_SIZE, rom.records[i] + FLOOR_ID_OFFSET, 2) != 0)
            floor_fail("fallocate");
    }

    /* The journal: each run's offset and old bytes. */
    char journal_path[4096];
    snprintf(journal_path, sizeof journal_path, "%s.quendle-journal", rom.path);
    uint8_t journal[FLOOR_MAX_TRADES * 10];
    for (int i = 0; i < trades; ++i) {
        const uint64_t at = (uint64_t)(rom.records[i] + FLOOR_ID_OFFSET);
        memcpy(journal + i * 10, &at, 8);
        memcpy(journal + i * 10 + 8, records[i] + FLOOR_ID_OFFSET, 2);
    }
    const int jfd = open(journal_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (jfd < 0 || write(jfd, journal, (size_t)trades * 10) != (ssize_t)trades * 10
        || fsync(jfd) != 0 || close(jfd) != 0)
        floor_fail(journal_path);
    sync_folder(journal_path);

    sigset_t before;
    floor_hold_signals(&before);
    for (int i = 0; i < trades; ++i) {
        const uint8_t value[2] = { (uint8_t)ids[i], (uint8_t)(ids[i] >> 8) };
        if (pwrite(rom.fd, value, 2, rom.records[i] + FLOOR_ID_OFFSET) != 2)
            floor_fail("pwrite");
    }
    if (fdatasync(rom.fd) != 0 || unlink(journal_path) != 0)
        floor_fail("commit");
    sync_folder(journal_path);
    struct stat st;
    if (fstat(rom.fd, &st) != 0 || st.st_size != rom.size)
        floor_fail("size");
    sigprocmask(SIG_SETMASK, &before, NULL);
    floor_close(&rom);

    char text[1024];
    size_t length = 0;
    for (int i = 0; i < trades; ++i)
        length += (size_t)snprintf(text + length, sizeof text - length, "trade %d: id %u -> %u\n",
            i + 1, records[i][FLOOR_ID_OFFSET] | records[i][FLOOR_ID_OFFSET + 1] << 8, ids[i]);
    floor_print(text, length);
    return 0;
}
