// Check files of databases.
#include "check_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "host.h"
#include "output_file.h"
#include "sha256.h"

namespace brix {
namespace {

// Writes v as four little-endian bytes.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Reads four little-endian bytes back into a value.
uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void ReadFailed(const std::string& name) { std::cerr << "Error: Read file " << name << " failed." << std::endl; }

}  // namespace

// The check file sits beside the database with "_" before its name: "dir/db.bin" gives
// "dir/_db.bin.check"; a backslash is looked for before a slash.
std::string CheckFileName(const std::string& database_path) {
  size_t cut = database_path.rfind('\\');
  if (cut == std::string::npos) cut = database_path.rfind('/');
  const size_t name_at = cut == std::string::npos ? 0 : cut + 1;
  return database_path.substr(0, name_at) + "_" + database_path.substr(name_at) + ".check";
}

// Returns 0 on success, -1 when the file cannot be read or hashed, and -3 for an empty file.
int ComputeDigest(const std::string& database_path, Digest& digest) {
  std::ifstream in(host::FilePath(database_path), std::ios::binary);
  if (!in) {
    ReadFailed(database_path);
    return -1;
  }
  Sha256 sha;
  // Large blocks: a database of a big firmware runs to hundreds of megabytes.
  std::vector<char> buffer(size_t{1} << 20);
  uint64_t total = 0;
  // The last read stops short and sets eof; gcount still gives the bytes it read, and bad() then
  // tells a failed read from the end of the file.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = in.gcount();
    if (got > 0 && !sha.Update(buffer.data(), static_cast<size_t>(got))) {
      ReadFailed(database_path);
      return -1;
    }
    total += static_cast<uint64_t>(got);
  }
  if (in.bad()) {
    ReadFailed(database_path);
    return -1;
  }
  if (total == 0) return -3;
  if (!sha.Finish(digest)) {
    ReadFailed(database_path);
    return -1;
  }
  return 0;
}

// The file holds the digest, then the marker, then the tag in the high 16 bits and the digest
// length in the low 16, all little-endian.
int WriteCheckFile(const std::string& database_path, const Digest& digest) {
  const std::string name = CheckFileName(database_path);
  std::string bytes(reinterpret_cast<const char*>(digest.data()), digest.size());
  PutU32(bytes, kCheckMarker);
  PutU32(bytes, (uint32_t{kCheckTag} << 16) | static_cast<uint32_t>(digest.size()));
  host::OutputFile out(name, "wb");
  const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
  // Commit runs even when the write failed, and a failure of either is an error.
  if (!out.Commit() || !written) {
    std::cerr << "Error: Write file " << name << " failed." << std::endl;
    return -1;
  }
  return 0;
}

int ReadCheckFile(const std::string& database_path, Digest& digest) {
  const std::string name = CheckFileName(database_path);
  std::ifstream in(host::FilePath(name), std::ios::binary);
  if (!in) {
    ReadFailed(name);
    return -1;
  }
  // A check file is small; anything much larger is not one.
  std::vector<uint8_t> bytes;
  // At most 4097 bytes are read, so the trailer must end the first 4097 bytes of a larger file.
  char c;
  while (bytes.size() <= 4096 && in.get(c)) bytes.push_back(static_cast<uint8_t>(c));
  if (in.bad()) {
    ReadFailed(name);
    return -1;
  }
  // -3 when there is no room for the trailer or the marker is missing; -4 when the tag or length
  // does not match; the digest sits just before the trailer.
  if (bytes.size() < 8 || GetU32(&bytes[bytes.size() - 8]) != kCheckMarker) return -3;
  const uint32_t tag_length = GetU32(&bytes[bytes.size() - 4]);
  const uint32_t length = tag_length & 0xFFFFu;
  if ((tag_length >> 16) != kCheckTag || length != digest.size() || length > bytes.size() - 8) return -4;
  std::memcpy(digest.data(), &bytes[bytes.size() - 8 - length], length);
  return 0;
}

int Seal(const std::string& database_path, const Digest* written) {
  Digest digest{};
  // A given digest is used as it stands, without reading the database again.
  const int check = written ? (digest = *written, 0) : ComputeDigest(database_path, digest);
  std::cout << "Check DB result: " << check << std::endl;
  if (check != 0) return check;
  const int write = WriteCheckFile(database_path, digest);
  std::cout << "Write DB result: " << write << std::endl;
  return write;
}

// Returns the first failing step's code, or -1 when the stored and computed digests differ.
int Verify(const std::string& database_path) {
  Digest stored{};
  const int check = ReadCheckFile(database_path, stored);
  std::cout << "Check DB result: " << check << std::endl;
  if (check != 0) return check;
  Digest computed{};
  const int examine = ComputeDigest(database_path, computed);
  std::cout << "Examine DB result: " << examine << std::endl;
  if (examine != 0) return examine;
  if (stored != computed) {
    std::printf("The database is modified\n");
    return -1;
  }
  return 0;
}

}  // namespace brix
