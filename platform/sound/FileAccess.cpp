/*
 * Routes the sound system's file access through four callbacks the game may install, falling back
 * to the C library's stdio when none are set. FileAccess::open wraps the opened handle in a
 * FileStream. The stream keeps the reader's position apart from the file's position and serves
 * reads from one cached block of the block alignment, seeking the file only when the needed block
 * starts somewhere else. readAll uses open and read to load a whole file after checking its size
 * against a cap. Each stream calls back into its FileAccess, so the access object must outlive
 * every stream it opened.
 */
#include "sound/FileAccess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/file/VisFile_cl.h"

namespace snd {
namespace {

// The C library behind the same four operations.
Result stdOpen(const char* name, unsigned int* size, void** handle) {
  // Binary mode, so the size ftell reports matches the bytes fread returns.
  std::FILE* f = std::fopen(name, "rb");
  if (!f)
    return ERR_FILE_NOT_FOUND;
  long length = -1;
  if (std::fseek(f, 0, SEEK_END) == 0)
    length = std::ftell(f);
  // The callback interface carries the size as unsigned int, so a length that cannot be found or
  // exceeds 32 bits is reported as not found. The rewind leaves the handle at offset 0 for the
  // first read.
  if (length < 0 || static_cast<unsigned long>(length) > 0xFFFFFFFFul || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return ERR_FILE_NOT_FOUND;
  }
  *size = static_cast<unsigned int>(length);
  *handle = f;
  return OK;
}

Result stdClose(void* handle) {
  if (!handle)
    return ERR_INVALID_PARAM;
  std::fclose(static_cast<std::FILE*>(handle));
  return OK;
}

Result stdRead(void* handle, void* buffer, unsigned int bytes, unsigned int* read) {
  if (!handle)
    return ERR_INVALID_PARAM;
  std::size_t n = std::fread(buffer, 1, bytes, static_cast<std::FILE*>(handle));
  *read = static_cast<unsigned int>(n);
  // A zero-byte result for a nonzero request counts as end of file; a request for 0 bytes is OK.
  return n == 0 && bytes > 0 ? ERR_FILE_EOF : OK;
}

Result stdSeek(void* handle, unsigned int position) {
  if (!handle)
    return ERR_INVALID_PARAM;
  return std::fseek(static_cast<std::FILE*>(handle), static_cast<long>(position), SEEK_SET) == 0
             ? OK
             : ERR_FILE_COULD_NOT_SEEK;
}

} // namespace

FileStream::~FileStream() {
  if (m_access && m_handle)
    m_access->callClose(m_handle);
}

bool FileStream::fill() {
  // Read the block that holds the reader's position.
  const std::size_t align = static_cast<std::size_t>(std::max(m_access->blockAlign(), 1));
  // Rounds down to the block boundary: with align 2048 and position 5000, start is 4096.
  std::uint64_t start = m_position - m_position % align;
  // Sequential reads leave the file exactly at the next block's start, so no seek is issued then.
  if (m_filePosition != start) {
    if (start > 0xFFFFFFFFull || m_access->callSeek(m_handle, static_cast<unsigned int>(start)) != OK)
      return false;
    m_filePosition = start;
  }
  m_block.resize(align);
  unsigned int got = 0;
  Result r = m_access->callRead(m_handle, m_block.data(), static_cast<unsigned int>(align), &got);
  // A callback that reports more bytes than requested would overrun m_block, so it counts as a
  // failure. EOF with some bytes is a normal short last block.
  if ((r != OK && r != ERR_FILE_EOF) || got > align)
    return false;
  m_blockStart = start;
  m_blockLength = got;
  m_filePosition = start + got;
  // False on zero bytes, so read stops instead of looping at an end the declared size did not
  // predict.
  return got > 0;
}

std::size_t FileStream::read(void* buffer, std::size_t bytes) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  // Copies block by block and refills whenever the position leaves the cached range. The size from
  // open caps the read even if the file yields more.
  while (done < bytes && m_position < m_size) {
    if (m_position < m_blockStart || m_position >= m_blockStart + m_blockLength) {
      if (!fill())
        break;
      // The fetched block can end before the position, for example when the file is shorter than
      // its declared size.
      if (m_position >= m_blockStart + m_blockLength)
        break;
    }
    std::size_t offset = static_cast<std::size_t>(m_position - m_blockStart);
    std::size_t n = std::min(bytes - done, m_blockLength - offset);
    std::memcpy(out + done, m_block.data() + offset, n);
    done += n;
    m_position += n;
  }
  return done;
}

// Only moves the reader's position; the file itself is repositioned when fill next needs a block
// there.
bool FileStream::seek(std::uint64_t position) {
  if (position > m_size)
    return false;
  m_position = position;
  return true;
}

Result FileAccess::setCallbacks(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                                FileSeekCallback seek, int blockAlign) {
  bool all = open && close && read && seek;
  bool none = !open && !close && !read && !seek;
  // A handle from one set of callbacks is passed to the others, so only all four or none are
  // accepted.
  if ((!all && !none) || blockAlign < 0)
    return ERR_INVALID_PARAM;
  m_open = open;
  m_close = close;
  m_read = read;
  m_seek = seek;
  // 0 keeps the existing alignment (2048 by default), so clearing the callbacks with 0 does not
  // reset it.
  if (blockAlign > 0)
    m_blockAlign = blockAlign;
  return OK;
}

Result FileAccess::callOpen(const char* name, unsigned int* size, void** handle) const {
  return m_open ? m_open(name, size, handle) : stdOpen(name, size, handle);
}
Result FileAccess::callClose(void* handle) const {
  return m_close ? m_close(handle) : stdClose(handle);
}
Result FileAccess::callRead(void* handle, void* buffer, unsigned int bytes, unsigned int* read) const {
  return m_read ? m_read(handle, buffer, bytes, read) : stdRead(handle, buffer, bytes, read);
}
Result FileAccess::callSeek(void* handle, unsigned int position) const {
  return m_seek ? m_seek(handle, position) : stdSeek(handle, position);
}

std::unique_ptr<FileStream> FileAccess::open(const std::string& name, Result& result) const {
  unsigned int size = 0;
  void* handle = nullptr;
  result = callOpen(name.c_str(), &size, &handle);
  if (result != OK)
    return nullptr;
  // A callback that reports OK but gives no handle is treated as a missing file.
  if (!handle) {
    result = ERR_FILE_NOT_FOUND;
    return nullptr;
  }
  std::unique_ptr<FileStream> stream(new FileStream());
  stream->m_access = this;
  stream->m_handle = handle;
  stream->m_size = size;
  return stream;
}

Result FileAccess::readAll(const std::string& name, std::vector<std::uint8_t>& bytes, std::uint64_t maxBytes,
                           std::string& error) const {
  Result result = OK;
  std::unique_ptr<FileStream> stream = open(name, result);
  if (!stream)
    return result;
  // Checked before resizing, so an oversized file allocates nothing.
  if (stream->size() > maxBytes) {
    error = VisFile_cl::tooLarge(std::int64_t(stream->size()), std::int64_t(maxBytes));
    return ERR_BAD_FORMAT;
  }
  bytes.resize(static_cast<std::size_t>(stream->size()));
  std::size_t got = stream->read(bytes.data(), bytes.size());
  // On a short read the partial contents are discarded, so a truncated file is never handed out as
  // complete.
  if (got != bytes.size()) {
    bytes.clear();
    return ERR_FILE_EOF;
  }
  return OK;
}

} // namespace snd
