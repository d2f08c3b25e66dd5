/*
 * Both streams tie a resource to an object's lifetime. The file stream turns the file service's
 * failure values into exceptions; the memory stream owns one block, whose pointer and size change
 * together.
 */
#include "Streams.h"

#include "ImageMemory.h"
#include "Service.h"
#include "SysUtils.h"

#include <utility>

// The service is looked up once and kept, so the handle is closed by the one that opened it.
TFileStream::TFileStream(const std::string& FileName)
    : files_(platform::Service<platform::FileReader>::Get()), handle_(files_.Open(FileName)) {
    // Throwing here skips the destructor, so NoFile is never passed to Close.
    if (handle_ == platform::FileReader::NoFile)
        throw EFOpenError(Format(SFOpenError, FileName.c_str()));
}

TFileStream::~TFileStream() {
    files_.Close(handle_);
}

std::int64_t TFileStream::Size() {
    const std::int64_t size = files_.Size(handle_);
    if (size < 0) throw EReadError(SReadError);
    return size;
}

void TFileStream::ReadBuffer(void* Buffer, std::int64_t Count) {
    if (files_.Read(handle_, Buffer, Count) != Count) throw EReadError(SReadError);
}

TMemoryStream::~TMemoryStream() {
    Clear();
}

TMemoryStream::TMemoryStream(TMemoryStream&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)), size_(std::exchange(other.size_, 0)) {}

TMemoryStream& TMemoryStream::operator=(TMemoryStream&& other) noexcept {
    if (this != &other) {
        Clear();
        memory_ = std::exchange(other.memory_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

// Old contents are dropped, not copied; zero, a negative size or a failed allocation leaves the
// stream empty.
void TMemoryStream::SetSize(std::int64_t NewSize) {
    Clear();
    if (NewSize <= 0) return;
    void* memory = platform::AllocateImage(static_cast<std::size_t>(NewSize));
    if (!memory) throw EStreamError(SMemoryStreamError);
    memory_ = static_cast<std::uint8_t*>(memory);
    size_ = NewSize;
}

void TMemoryStream::Clear() {
    // Needs the size from allocation, so size_ is reset only afterwards.
    platform::FreeImage(memory_, static_cast<std::size_t>(size_));
    memory_ = nullptr;
    size_ = 0;
}
