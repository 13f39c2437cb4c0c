#pragma once
// Writes RAR 4 archives whose files are stored (method -m0, as the stored fixtures are), for
// tests and benchmarks that need an archive larger or longer than the fixtures. Not a general
// writer: no folders, no compression, no encryption, names in ASCII or UTF-8.

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

namespace corvanella::test {

class StoredRarWriter {
  public:
    explicit StoredRarWriter(const std::string& path);
    void addFile(const std::string& name, std::span<const std::uint8_t> data);
    void addFile(const std::string& name, const std::string& data);
    // Writes the end block; the archive is complete after it.
    void close();

  private:
    std::ofstream out_;
};

}  // namespace corvanella::test
