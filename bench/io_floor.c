/* The machine's floor for one query: a process that reads what moonrise
 * must read (the header, block 0 and the first record of block 1, the
 * date's block and the first record of the next) and writes as many bytes
 * as moonrise writes, in one write.
 *
 * usage: io_floor FILE HEADSIZE DAYSIZE ORDINAL OUTBYTES
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    const long head = atol(argv[2]), day = atol(argv[3]), ordinal = atol(argv[4]), out = atol(argv[5]);
    const long chunk = head + day + 256; /* a block and a record past it */
    const int fd = open(argv[1], O_RDONLY);
    char* buf = malloc((size_t)(chunk > out ? chunk : out));
    if (fd < 0 || !buf)
        return 1;
    long n = pread(fd, buf, (size_t)chunk, 0);
    n += pread(fd, buf, (size_t)(day + 256), head + ordinal * day);
    close(fd);
    const int ok = n > 0 && write(1, buf, (size_t)out) == out;
    free(buf);
    return ok ? 0 : 1;
}
