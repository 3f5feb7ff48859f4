#include <csetjmp>
#include <cstdio>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "image/internal/PictureCodecs.h"

namespace kzm {

namespace {

// libjpeg-turbo reports an error by calling error_exit, which must not
// return: it (like the scan limit below) longjmps back to the setjmp in RunGuarded. The frames it jumps
// over (libjpeg's own and the stage bodies below) hold nothing with a
// destructor; everything that needs freeing belongs to DecodeJpegBytes.
struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    bool Warned = false;
    bool OutOfMemory = false;
};

[[noreturn]] void OnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->OutOfMemory = info->err->msg_code == JERR_OUT_OF_MEMORY;
    std::longjmp(errors->Jump, 1);
}

// Level -1 is a warning about the data. Those about the pixels (corrupt
// or cut short, which the library would paper over with grey) make the file
// broken; stray bytes between markers or an unknown revision or ICC profile
// do not, since the picture is whole. Trace messages are ignored.
void OnMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
    case JWRN_ADOBE_XFORM:
        return;
    default:
        reinterpret_cast<ErrorManager*>(info->err)->Warned = true;
    }
}

// A progressive file may split its data into any number of scans, each a pass
// over the whole coefficient buffer: a small file of thousands of scans would
// take minutes. Real files have at most a few dozen.
constexpr int kMaxScans = 256;

void OnProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans)
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->Jump, 1);
}

// libjpeg's memory manager gets at most this much in all: a progressive file
// keeps every coefficient of the picture (about 6 bytes a pixel at the pixel
// bound) besides the output rows.
constexpr long kMaxLibraryMemory = 640L << 20;

struct Session {
    jpeg_decompress_struct Info{};
    ErrorManager Errors{};
    jpeg_progress_mgr Progress{};
    bool Created = false;
    ~Session()
    {
        if (Created)
            jpeg_destroy_decompress(&Info);
    }
};

struct Stage {
    Session* Owner;
    DecodedPicture* Picture;
    std::span<const std::uint8_t> Bytes;
    std::vector<std::uint8_t>* Row;  // one row of CMYK samples, for such files
};

void ReadHeader(Stage& stage)
{
    jpeg_decompress_struct& info = stage.Owner->Info;
    jpeg_mem_src(&info, stage.Bytes.data(), static_cast<unsigned long>(stage.Bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    else
        info.out_color_space = JCS_EXT_RGBA;
}

// Stored CMYK (and YCCK, which the library turns into it) is inverted, as
// Adobe writes it: a sample is 255 where there is no ink. The product is
// truncated, as Tiled's reader truncates it.
void CmykToRgba(const std::uint8_t* cmyk, std::uint8_t* rgba, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
        const unsigned k = cmyk[3];
        rgba[0] = static_cast<std::uint8_t>(cmyk[0] * k / 255);
        rgba[1] = static_cast<std::uint8_t>(cmyk[1] * k / 255);
        rgba[2] = static_cast<std::uint8_t>(cmyk[2] * k / 255);
        rgba[3] = 255;
    }
}

void ReadRows(Stage& stage)
{
    jpeg_decompress_struct& info = stage.Owner->Info;
    jpeg_start_decompress(&info);
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    while (info.output_scanline < info.output_height) {
        std::uint8_t* target = stage.Picture->Rgba.data() + info.output_scanline * stride;
        JSAMPROW row = info.out_color_space == JCS_CMYK ? stage.Row->data() : target;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        if (info.out_color_space == JCS_CMYK)
            CmykToRgba(stage.Row->data(), target, info.output_width);
    }
    jpeg_finish_decompress(&info);
}

bool RunGuarded(Stage& stage, void (*body)(Stage&))
{
    if (setjmp(stage.Owner->Errors.Jump))
        return false;
    body(stage);
    return true;
}

}  // namespace

std::optional<DecodedPicture> DecodeJpegBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    Session session;
    session.Info.err = jpeg_std_error(&session.Errors.Base);
    session.Errors.Base.error_exit = OnError;
    session.Errors.Base.emit_message = OnMessage;
    jpeg_create_decompress(&session.Info);  // allocates through malloc; fails only by error_exit
    session.Created = true;
    session.Info.mem->max_memory_to_use = kMaxLibraryMemory;
    session.Progress.progress_monitor = OnProgress;
    session.Info.progress = &session.Progress;

    DecodedPicture picture;
    std::vector<std::uint8_t> cmykRow;
    Stage stage{&session, &picture, bytes, &cmykRow};
    const auto failed = [&session]() -> std::optional<DecodedPicture> {
        if (session.Errors.OutOfMemory)
            throw std::bad_alloc();
        return std::nullopt;
    };
    if (!RunGuarded(stage, ReadHeader) || session.Errors.Warned)
        return failed();
    // The output size before decompressing: libjpeg scales nothing here.
    if (!PictureSizeAllowed(session.Info.image_width, session.Info.image_height, bytes.size(), 1032))
        return std::nullopt;
    picture.Width = static_cast<int>(session.Info.image_width);
    picture.Height = static_cast<int>(session.Info.image_height);
    picture.Rgba.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) * 4);
    if (session.Info.out_color_space == JCS_CMYK)
        cmykRow.resize(static_cast<std::size_t>(picture.Width) * 4);
    if (!RunGuarded(stage, ReadRows) || session.Errors.Warned)
        return failed();
    if (session.Info.output_width != session.Info.image_width ||
        session.Info.output_height != session.Info.image_height)
        return std::nullopt;
    return picture;
}

}  // namespace kzm
