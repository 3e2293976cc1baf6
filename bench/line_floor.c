/* The least a line-flushing query can do: a process that reads what
 * moonrise must read (the header, block 0 and the first record of block 1,
 * the date's block and the first record of the next) and writes as many
 * bytes as moonrise writes, as one write(2) per line with moonrise's line
 * lengths.
 *
 * usage: line_floor FILE HEADSIZE DAYSIZE ORDINAL LENGTHS
 * LENGTHS holds the byte length of each output line, line feed included,
 * as native 32-bit unsigned integers (written by bench/run.py). With one
 * length, the whole output, it is the floor of a query that writes
 * everything at once.
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

/* The whole of a small file in a new buffer; its size in *size. */
static char* slurp(const char* path, long* size)
{
    struct stat st;
    const int fd = open(path, O_RDONLY);
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0)
            close(fd);
        return NULL;
    }
    char* buf = malloc((size_t)st.st_size + 1);
    *size = buf ? (long)read(fd, buf, (size_t)st.st_size) : -1;
    close(fd);
    return buf;
}

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    const long head = atol(argv[2]), day = atol(argv[3]), ordinal = atol(argv[4]);
    long nlengths = 0;
    uint32_t* lengths = (uint32_t*)slurp(argv[5], &nlengths);
    if (!lengths || nlengths < 0)
        return 1;
    nlengths /= (long)sizeof *lengths;
    long out = 0;
    for (long i = 0; i < nlengths; ++i)
        out += lengths[i];
    const long chunk = head + day + 256; /* a block and a record past it */
    const int fd = open(argv[1], O_RDONLY);
    char* buf = malloc((size_t)(chunk > out ? chunk : out));
    if (fd < 0 || !buf)
        return 1;
    long n = pread(fd, buf, (size_t)chunk, 0);
    n += pread(fd, buf, (size_t)(day + 256), head + ordinal * day);
    close(fd);
    int ok = n > 0;
    const char* p = buf;
    for (long i = 0; ok && i < nlengths; p += lengths[i++])
        ok = write(1, p, lengths[i]) == (ssize_t)lengths[i];
    free(buf);
    free(lengths);
    return ok ? 0 : 1;
}
