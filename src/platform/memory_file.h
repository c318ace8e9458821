// A file's bytes held in memory, read, written and opened for random
// access through the FileSystem's streams: the files of a file system that
// keeps them in memory.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kalo {

using MemoryFile = std::shared_ptr<std::string>;

// Reads the bytes from the start; the stream shares them with the file.
std::unique_ptr<ReadStream> ReadMemoryFile(MemoryFile file);
// What a stream's Sync tells the file system that holds the file: its
// bytes as they are now have reached its disk (nothing by default).
using MemoryFileSynced = std::function<void(const MemoryFile&)>;

// Appends to the bytes (the caller empties them first to write anew).
std::unique_ptr<WriteStream> WriteMemoryFile(MemoryFile file, MemoryFileSynced synced = {});
std::unique_ptr<RandomFile> OpenMemoryFile(MemoryFile file, MemoryFileSynced synced = {});

}  // namespace kalo
