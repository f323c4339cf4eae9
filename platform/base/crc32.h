#pragma once
// CRC-32 as zlib computes it: "123456789" -> 0xCBF43926.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace nv {

uint32_t Crc32(const QByteArray& data);
// Continues a running CRC (start with 0).
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);
// Reads the file in chunks; false with *error when it cannot be read.
bool FileCrc32(const QString& path, uint32_t* crc, QString* error = nullptr);

}  // namespace nv
