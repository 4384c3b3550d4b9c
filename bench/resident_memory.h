#pragma once
// Resident memory of this process or another one, from /proc: the totals of its status file and
// the Rss and Pss of each mapping in its smaps.
#include <sys/types.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace benchmemory {

// KiB.
struct Resident {
    long total = 0;  // VmRSS
    long anon = 0;   // RssAnon
    long file = 0;   // RssFile
};

inline std::string procFile(pid_t pid, const char* name) {
    return "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/" + name;
}

// Of the process, this one when `pid` is 0; zeros for figures it cannot read.
inline Resident resident(pid_t pid = 0) {
    std::ifstream in(procFile(pid, "status"));
    Resident r;
    std::string key;
    long kib = 0;
    while (in >> key) {
        long* slot = key == "VmRSS:" ? &r.total : key == "RssAnon:" ? &r.anon : key == "RssFile:" ? &r.file : nullptr;
        if (slot && in >> kib) *slot = kib;
        in.ignore(1 << 16, '\n');
    }
    return r;
}

inline double mib(long kib) { return kib / 1024.0; }

struct Mapping {
    std::string path;  // as smaps names it: a file, "[heap]", "[stack]", ... or empty
    bool anonymous = false;
    unsigned long long bytes = 0;  // the address range
    long rss = 0, pss = 0;         // KiB
};

// Every mapping of the process (this one when `pid` is 0), in address order.
inline std::vector<Mapping> mappings(pid_t pid = 0) {
    std::ifstream in(procFile(pid, "smaps"));
    std::vector<Mapping> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const bool header = std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17 &&
                            line.find(':') > line.find(' ');
        if (header) {
            std::istringstream h(line);
            std::string range, perms, offset, dev, inode, path;
            h >> range >> perms >> offset >> dev >> inode;
            std::getline(h, path);
            path.erase(0, path.find_first_not_of(' '));
            const size_t dash = range.find('-');
            Mapping m;
            m.bytes = std::stoull(range.substr(dash + 1), nullptr, 16) -
                      std::stoull(range.substr(0, dash), nullptr, 16);
            m.anonymous = inode == "0" && (path.empty() || path.rfind("[anon", 0) == 0);
            m.path = std::move(path);
            out.push_back(std::move(m));
            continue;
        }
        if (out.empty()) continue;
        long kib = 0;
        if (std::sscanf(line.c_str(), "Rss: %ld kB", &kib) == 1) out.back().rss += kib;
        else if (std::sscanf(line.c_str(), "Pss: %ld kB", &kib) == 1) out.back().pss += kib;
    }
    return out;
}

}  // namespace benchmemory
