// A floor for the CPU time that threads cost on this machine: a loop of
// sincos calls, as moongen's samples are mostly, split evenly over N
// threads (the main thread alone for 1) that share nothing but their
// start and their join. Its CPU time at N threads over that at 1 is what
// the machine and the kernel take from each thread when N compute at
// once in one process, with no hand-off and no data in common.
//
// usage: thread_floor THREADS ITERATIONS
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double spin(long iterations, long first)
{
    double sum = 0;
    for (long i = first; i < first + iterations; ++i) {
        double s, c;
        sincos(double(i) * 1e-3, &s, &c);
        sum += s * c;
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: thread_floor THREADS ITERATIONS\n");
        return 2;
    }
    const long threads = std::atol(argv[1]), iterations = std::atol(argv[2]);
    if (threads < 1 || iterations < 1) {
        std::fprintf(stderr, "thread_floor: THREADS and ITERATIONS are at least 1\n");
        return 2;
    }
    std::vector<double> sums(std::size_t(threads), 0);
    if (threads == 1) {
        sums[0] = spin(iterations, 0);
    } else {
        std::vector<std::thread> pool;
        for (long k = 0; k < threads; ++k)
            pool.emplace_back([&, k] { sums[std::size_t(k)] = spin(iterations / threads, k * (iterations / threads)); });
        for (std::thread& t : pool)
            t.join();
    }
    double total = 0;
    for (double s : sums)
        total += s;
    // Printed so that no compiler drops the loop.
    std::printf("%.3f\n", total);
    return 0;
}
