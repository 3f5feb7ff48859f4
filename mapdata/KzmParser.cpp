#include "mapdata/KzmParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "core/Print.h"
#include "core/Stream.h"
#include "core/WholeFile.h"
#include "mapdata/KzmRecordLayout.h"

namespace kzm {

namespace {

// The file's bytes in order, from one whole copy or through a window that
// moves along the file. Reads past the end give zeros, as the format says.
class ParseBytes {
public:
    // Over a whole copy of the file.
    explicit ParseBytes(const ByteVector& whole)
        : Begin(whole.data()),
          At(whole.data()),
          End(whole.data() + whole.size()),
          Length(static_cast<std::int64_t>(whole.size()))
    {}

    // Through a window of windowBytes over an open file of length bytes.
    ParseBytes(Stream& file, std::int64_t length, std::size_t windowBytes)
        : File(&file), Window(std::max(windowBytes, kMinKzmWindowBytes)), Length(length)
    {
        Begin = At = End = Window.data();
    }

    bool AtEnd() const { return Remaining() == 0; }
    std::int64_t Remaining() const { return Length - Position(); }

    // The next size bytes (at most kMinKzmWindowBytes) where the data holds
    // them all, consumed; null, and nothing consumed, where it does not.
    const std::uint8_t* Take(std::size_t size)
    {
        if (static_cast<std::size_t>(End - At) < size && !Refill(size))
            return nullptr;
        const std::uint8_t* bytes = At;
        At += size;
        return bytes;
    }

    // size bytes, zeros for those past the end (which ZeroFilled notes).
    void Read(void* into, std::size_t size)
    {
        auto* out = static_cast<std::uint8_t*>(into);
        while (size > 0) {
            if (At == End && !Refill(1))
                break;
            const std::size_t got = std::min(size, static_cast<std::size_t>(End - At));
            std::memcpy(out, At, got);
            At += got;
            out += got;
            size -= got;
        }
        if (size > 0) {
            std::memset(out, 0, size);
            ZeroFilled = true;
        }
    }

    std::int32_t Int32()
    {
        std::uint8_t padded[4];
        const std::uint8_t* b = Take(4);
        if (!b) {
            Read(padded, 4);
            b = padded;
        }
        return LoadLittleInt32(b);
    }

    // Bytes consumed from the data's start.
    std::int64_t Position() const { return Consumed + (At - Begin); }

    // Some read went past the end and was given zeros.
    bool ZeroFilled = false;

private:
    // Moves what is left of the window to its start and fills the rest from
    // the file; true when at least size bytes are then at hand.
    bool Refill(std::size_t size)
    {
        if (!File)
            return false;
        const auto left = static_cast<std::size_t>(End - At);
        Consumed += At - Begin;
        std::memmove(Window.data(), At, left);
        Begin = At = Window.data();
        End = Window.data() + left;
        while (static_cast<std::size_t>(End - At) < size && Consumed + (End - Begin) < Length) {
            const std::size_t room = Window.size() - static_cast<std::size_t>(End - Begin);
            const std::size_t got = File->ReadBytes(Window.data() + (End - Begin), room);
            End += got;
            if (got == 0)
                Length = Consumed + (End - Begin);  // the file shrank while open: it ends here
        }
        return static_cast<std::size_t>(End - At) >= size;
    }

    Stream* File = nullptr;
    ByteVector Window;
    const std::uint8_t* Begin;  // the window's first byte: file position Consumed
    const std::uint8_t* At;
    const std::uint8_t* End;
    std::int64_t Consumed = 0;
    std::int64_t Length;
};

// The allowance for records and characters that the data does not hold.
class ReadBudget {
public:
    explicit ReadBudget(std::int64_t allowance) : Left(allowance) {}

    // length characters are about to be read: the ones past the end of the
    // data are charged.
    void ChargeCharacters(const ParseBytes& bytes, std::int32_t length)
    {
        const std::int64_t held = bytes.Remaining();
        if (length > held)
            Spend((length - held) * KzmLimits::CharacterCost);
    }

    // The records of one announcement, charged as the data runs out. A
    // record takes at least RecordBytes of the data while the data has them;
    // one that starts with less lies past the end, a phantom, and must be
    // paid for. Before each record, the data that is left decides how many
    // of the records to come are phantoms, and that many are kept paid. So
    // a record that takes more than RecordBytes (a long image path) leaves
    // the records after it charged by what really remains, not counted as
    // held on the strength of data that it used up.
    class Records {
    public:
        // Charges what the announcement needs from the start, so that one
        // the allowance cannot pay fails before anything is made for it.
        Records(ReadBudget& budget, const ParseBytes& bytes, std::int32_t count, std::int64_t recordBytes,
                std::int64_t cost)
            : Budget(budget), ToCome(count > 0 ? count : 0), RecordBytes(recordBytes), Cost(cost)
        {
            KeepPaid(bytes);
        }

        // Before each record is made.
        void Next(const ParseBytes& bytes)
        {
            if (KeepPaid(bytes))
                --Paid;
            --ToCome;
        }

    private:
        // True when the next record is a phantom.
        bool KeepPaid(const ParseBytes& bytes)
        {
            const std::int64_t remaining = bytes.Remaining();
            if (remaining >= ToCome * RecordBytes)
                return false;  // all held: the usual case, decided without a division
            const std::int64_t held = remaining / RecordBytes;
            const std::int64_t phantoms = ToCome - held;
            if (phantoms > Paid) {
                // below 2^31 records at a small cost: cannot overflow
                Budget.Spend((phantoms - Paid) * Cost);
                Paid = phantoms;
            }
            return held == 0;
        }

        ReadBudget& Budget;
        std::int64_t ToCome;  // records of the announcement not yet made
        std::int64_t RecordBytes;
        std::int64_t Cost;
        std::int64_t Paid = 0;  // phantoms paid for and not yet made
    };

private:
    void Spend(std::int64_t bytes)
    {
        if (bytes > Left)
            throw std::length_error("the map announces more than its data holds and a read may create");
        Left -= bytes;
    }

    std::int64_t Left;
};

// Words for the failure being handled; empty if even they cannot be had
// (the words need memory too, and a parse must never raise).
String DescribeFailure() noexcept
{
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            return u"memory ran out";
        } catch (const std::exception& failure) {
            return FromUtf8(failure.what());
        }
    } catch (...) {
    }
    return String();
}

class Parse {
public:
    Parse(ParseBytes& bytes, KzmConsumer& consumer, const String& path, const KzmLimits& limits)
        : Bytes(bytes), Consumer(consumer), Path(path), Budget(limits.PhantomAllowance)
    {}

    void Run(KzmOutcome& outcome)
    {
        bool mapHeaderRead = false;
        for (;;) {
            outcome.SectionsEnd = Bytes.Position();
            // A signature cut short never matches, its missing bytes reading
            // as zeros: stopping before it reads them changes nothing, and
            // keeps bytes after the sections out of EndedEarly.
            if (Bytes.Remaining() < 3)
                break;
            std::uint8_t signature[3];
            Bytes.Read(signature, sizeof signature);
            if (std::memcmp(signature, "KZM", 3) != 0)
                break;
            outcome.HeaderFound = 1;
            outcome.Version = Text();
            if (outcome.Version != u"1.0.0")
                break;
            outcome.VersionMatched = 1;
            PrintLine(u"Initialized KZM header");
            if (!mapHeaderRead) {
                Dimensions();
                Tilesets();
                Consumer.TilesetsDone();
                mapHeaderRead = true;
            }
            Tiles();
        }
        outcome.EndedEarly = Bytes.ZeroFilled;
    }

private:
    String Text()
    {
        const std::int32_t length = Bytes.Int32();
        if (length < 0)
            throw std::length_error("a string of negative length");
        Budget.ChargeCharacters(Bytes, length);
        std::string text(static_cast<std::size_t>(length), '\0');
        Bytes.Read(text.data(), text.size());
        return FromLatin1(text);
    }

    void Dimensions()
    {
        auto dimensions = std::make_shared<TRKMapDimensions>();
        dimensions->SetName(Text());
        dimensions->SetSourcePath(Path);
        dimensions->SetColumns(Bytes.Int32());
        dimensions->SetRows(Bytes.Int32());
        dimensions->SetTileWidth(Bytes.Int32());
        dimensions->SetTileHeight(Bytes.Int32());
        dimensions->SetLayerCount(Bytes.Int32());
        Consumer.Dimensions(std::move(dimensions));
    }

    void Tilesets()
    {
        const std::int32_t count = Bytes.Int32();
        ReadBudget::Records records(Budget, Bytes, count, kKzmTilesetFixedBytes, KzmLimits::TilesetCost);
        for (std::int32_t i = 0; i < count; ++i) {
            records.Next(Bytes);
            String imagePath = Text();
            const std::int32_t id = Bytes.Int32();
            const std::int32_t frameWidth = Bytes.Int32();
            const std::int32_t frameHeight = Bytes.Int32();
            auto tileset = std::make_shared<TRKTileset>();
            tileset->SetImagePath(imagePath);
            tileset->Id = id;
            tileset->SetFrameWidth(frameWidth);
            tileset->SetFrameHeight(frameHeight);
            Consumer.Tileset(std::move(tileset));
        }
    }

    void Tiles()
    {
        const std::int32_t count = Bytes.Int32();
        ReadBudget::Records records(Budget, Bytes, count, kKzmTileBytes, KzmLimits::TileCost);
        Consumer.TileList(count);
        for (std::int32_t i = 0; i < count; ++i) {
            records.Next(Bytes);
            // The whole record, from a copy with zeros in place of what the
            // data lacks where it ends: the values sixteen reads would give.
            std::uint8_t padded[kKzmTileBytes];
            const std::uint8_t* record = Bytes.Take(sizeof padded);
            if (!record) {
                Bytes.Read(padded, sizeof padded);
                record = padded;
            }
            // A few records ahead, while this one is copied: the copy of a
            // large file has long left the cache when its tiles are read, and
            // without the hint each record waits for its bytes (a quarter of
            // the test bed's read of a million tiles). A hint past the end is
            // harmless, and its address is made from an integer so that no
            // pointer past the data is ever formed.
            // NOLINTNEXTLINE(performance-no-int-to-ptr): a hint's address, never dereferenced
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(record) + 1024));
            LoadKzmTile(record, Consumer.BeginTile());
            Consumer.EndTile();
        }
    }

    ParseBytes& Bytes;
    KzmConsumer& Consumer;
    const String& Path;
    ReadBudget Budget;
};

}  // namespace

KzmOutcome ParseKzm(const String& path, KzmConsumer& consumer, std::size_t windowBytes, const KzmLimits& limits)
{
    KzmOutcome outcome;
    try {
        Ref<Stream> file = OpenFileForReading(path);
        if (!file) {
            // Why, when what is there says it: nothing, a folder, a device.
            const FileProblem problem = WhatIsThere(ToUtf8(ForwardSlashes(path)));
            const bool told = problem != FileProblem::None && problem != FileProblem::Unreadable;
            throw std::runtime_error(std::string("the map file cannot be opened") +
                                     (told ? ": " + FileProblemText(problem, KzmLimits::MaxFileBytes) : ""));
        }
        const std::int64_t length = StreamLength(*file);
        if (length > KzmLimits::MaxFileBytes)
            throw std::length_error("the map file is larger than a read accepts");
        if (windowBytes == kWholeFile) {
            // The whole file through one buffer as large as itself, then
            // closed: from here on the parse reads memory only.
            auto bank = std::make_shared<MemoryBank>();
            Ref<BankStream> stream = OpenBankStream(bank);
            CopyStreamBytes(*file, *stream, static_cast<std::size_t>(length));
            CloseStreamHandle(*file);
            ParseBytes bytes(bank->Bytes);
            Parse(bytes, consumer, path, limits).Run(outcome);
            CloseStreamHandle(*stream);
        } else {
            ParseBytes bytes(*file, length, windowBytes);
            Parse(bytes, consumer, path, limits).Run(outcome);
            CloseStreamHandle(*file);
        }
    } catch (...) {
        KzmOutcome failed;
        failed.Errored = true;
        failed.FailureText = DescribeFailure();
        outcome = std::move(failed);
        PrintLine(LineLevel::Error, u"It errored");
    }
    return outcome;
}

}  // namespace kzm
