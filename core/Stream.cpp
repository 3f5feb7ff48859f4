/*
 * Implements the file and bank streams and the free functions that read through them. A file
 * stream measures its file once on opening, then tracks its own position and size. A bank stream
 * reads and writes the MemoryBank's vector directly, zero-filling the missing bytes of a read past
 * the end. CopyStreamBytes and ReadInt32 check whether they were given a BankStream and take a
 * direct path for it: reading into the bank's own memory, or the inline little-endian read.
 */
#include "core/Stream.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace kzm {

namespace {

// Read-only stream over a FILE it owns and closes. Size and Pos are kept here, so Length and
// Position never query the file.
class FileStream final : public Stream {
public:
    explicit FileStream(std::FILE* file) : File(file)
    {
        std::fseek(File, 0, SEEK_END);
        Size = std::ftell(File);
        // ftell gives -1 on failure; such a file then reports a length of 0 and is at its end from
        // the start.
        if (Size < 0)
            Size = 0;
        std::fseek(File, 0, SEEK_SET);
    }
    ~FileStream() override { Close(); }

    std::int64_t Length() const override { return Size; }
    std::int64_t Position() const override { return Pos; }
    void Seek(std::int64_t position) override
    {
        // Clamping keeps Pos within 0 to Size: Seek(-5) gives 0 and Seek(Size + 10) gives Size.
        // After Close the position still moves, but the file is not touched.
        Pos = std::clamp<std::int64_t>(position, 0, Size);
        if (File)
            std::fseek(File, static_cast<long>(Pos), SEEK_SET);
    }
    std::size_t ReadBytes(void* into, std::size_t size) override
    {
        if (!File)
            return 0;
        const std::size_t got = std::fread(into, 1, size, File);
        Pos += static_cast<std::int64_t>(got);
        // A file that ends early (it shrank while open) is at its end now.
        if (got < size)
            Size = Pos;
        return got;
    }
    // Takes no bytes, so CopyStreamBytes into a file stream throws.
    [[nodiscard]] std::size_t WriteBytes(const void*, std::size_t) override { return 0; }
    void Close() override
    {
        if (File)
            std::fclose(File);
        // Nulling the handle makes a second Close, or the destructor after Close, do nothing, and
        // makes later reads return 0.
        File = nullptr;
    }

private:
    std::FILE* File;
    std::int64_t Size = 0;
    std::int64_t Pos = 0;
};

}  // namespace

void BankStream::Seek(std::int64_t position)
{
    // Clamped to the current size, so a write from here starts at most at the end and leaves no
    // gap.
    Pos = static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, Length()));
}

std::size_t BankStream::ReadBytes(void* into, std::size_t size)
{
    // With 3 bytes left and a size of 4, this copies 3, zeros the fourth and returns 3.
    const std::size_t got = std::min(size, Remaining());
    if (got > 0)
        std::memcpy(into, Bank->Bytes.data() + Pos, got);
    Pos += got;
    if (got < size)
        std::memset(static_cast<std::uint8_t*>(into) + got, 0, size - got);
    return got;
}

std::size_t BankStream::WriteBytes(const void* from, std::size_t size)
{
    auto& bytes = Bank->Bytes;
    // A write past the end grows the bank to exactly Pos + size; a write inside it overwrites in
    // place.
    if (Pos + size > bytes.size())
        bytes.resize(Pos + size);
    if (size > 0)
        std::memcpy(bytes.data() + Pos, from, size);
    Pos += size;
    return size;
}

Ref<Stream> OpenFileForReading(const String& path)
{
    std::FILE* file = std::fopen(ToUtf8(ForwardSlashes(path)).c_str(), "rb");
    if (!file)
        return nullptr;
    return std::make_shared<FileStream>(file);
}

Ref<BankStream> OpenBankStream(Ref<MemoryBank> bank)
{
    return std::make_shared<BankStream>(std::move(bank));
}

std::int64_t StreamLength(const Stream& stream)
{
    return stream.Length();
}

void CopyStreamBytes(Stream& source, Stream& destination, std::size_t bufferSize)
{
    if (bufferSize == 0)
        bufferSize = 1;
    // Into a bank, read straight into the bank's own memory: the same bytes
    // land in the same place, without a second buffer as large as the file.
    if (auto* bank = dynamic_cast<BankStream*>(&destination)) {
        auto& bytes = bank->GetBank().Bytes;
        while (source.Position() < source.Length()) {
            const auto at = static_cast<std::size_t>(bank->Position());
            const std::size_t before = bytes.size();
            // The bank grows by a whole buffer, is read into, then is cut back to what arrived,
            // never below its old size. With an empty bank, a buffer of 4096 and a 10000-byte
            // source, the third pass grows it to 12288, gets 1808 bytes and trims it to 10000.
            bytes.resize(std::max(before, at + bufferSize));
            const std::size_t got = source.ReadBytes(bytes.data() + at, bufferSize);
            bytes.resize(std::max(before, at + got));
            bank->Seek(static_cast<std::int64_t>(at + got));
            // A source whose length promises more than it yields would otherwise loop here
            // forever.
            if (got == 0)
                break;
        }
        return;
    }
    std::vector<std::uint8_t> buffer(bufferSize);
    while (source.Position() < source.Length()) {
        const std::size_t got = source.ReadBytes(buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (destination.WriteBytes(buffer.data(), got) != got)
            throw std::runtime_error("a stream took fewer bytes than it was given");
    }
}

void CloseStreamHandle(Stream& stream)
{
    stream.Close();
}

void SeekTo(Stream& stream, std::int64_t position)
{
    stream.Seek(position);
}

bool AtEndOfStream(const Stream& stream)
{
    return stream.Position() >= stream.Length();
}

std::int32_t ReadInt32(Stream& stream)
{
    // A bank takes the inline read. Any other stream reads into zeroed bytes, so bytes it does not
    // supply stay 0.
    if (auto* bank = dynamic_cast<BankStream*>(&stream))
        return ReadInt32(*bank);
    std::uint8_t b[4] = {0, 0, 0, 0};
    stream.ReadBytes(b, 4);
    return LoadLittleInt32(b);
}

float ReadFloat32(Stream& stream)
{
    return BitCast<float>(ReadInt32(stream));
}

String ReadByteString(Stream& stream, std::int32_t n)
{
    if (n <= 0)
        return String();
    // The string starts as zeros, so bytes the stream does not supply become U+0000.
    std::string bytes(static_cast<std::size_t>(n), '\0');
    stream.ReadBytes(bytes.data(), bytes.size());
    return FromLatin1(bytes);
}

}  // namespace kzm
