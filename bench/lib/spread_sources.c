// Preloaded into a load generator (LD_PRELOAD): each TCP connection to a loopback address is
// made from the next of SPREAD_SOURCES addresses 127.0.0.2, 127.0.0.3 ... in turn, so that a
// server's cap per client address meets the load as it would meet that many machines.
// Benchmarks only.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <netinet/in.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <sys/socket.h>

static atomic_uint next_source;

int connect(int fd, const struct sockaddr* address, socklen_t length) {
    static int (*real_connect)(int, const struct sockaddr*, socklen_t);
    if (!real_connect) real_connect = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "connect");
    const char* count_text = getenv("SPREAD_SOURCES");
    const unsigned count = count_text ? (unsigned)strtoul(count_text, NULL, 10) : 0;
    const struct sockaddr_in* target = (const struct sockaddr_in*)address;
    if (count > 0 && address->sa_family == AF_INET && (ntohl(target->sin_addr.s_addr) >> 24) == 127) {
        struct sockaddr_in source = {.sin_family = AF_INET};
        source.sin_addr.s_addr = htonl(0x7F000002u + atomic_fetch_add(&next_source, 1) % count);
        const int on = 1;
        setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
        bind(fd, (const struct sockaddr*)&source, sizeof source);  // an unbound socket only
    }
    return real_connect(fd, address, length);
}
