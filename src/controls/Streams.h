// File and memory streams: a file opened for reading, and a block of memory of a fixed size.
#pragma once

#include "FileReader.h"

#include <cstdint>
#include <string>

// A file open for reading while the stream lives. Raises EFOpenError when it cannot be opened,
// with the name exactly as passed.
class TFileStream {
public:
    explicit TFileStream(const std::string& FileName);
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // The file's size now; EReadError when the system cannot tell.
    std::int64_t Size();
    // Reads exactly Count bytes, or raises EReadError (a read error, or the file is shorter).
    void ReadBuffer(void* Buffer, std::int64_t Count);

private:
    platform::FileReader& files_;
    platform::FileReader::Handle handle_;
};

// Memory whose size is set once. Raises EStreamError when the memory cannot be had.
class TMemoryStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream();
    TMemoryStream(TMemoryStream&& other) noexcept;
    TMemoryStream& operator=(TMemoryStream&& other) noexcept;

    void SetSize(std::int64_t NewSize);
    std::uint8_t* Memory() const { return memory_; }
    std::int64_t Size() const { return size_; }
    // Frees the memory; the stream is then empty.
    void Clear();

private:
    std::uint8_t* memory_ = nullptr;
    std::int64_t size_ = 0;
};
