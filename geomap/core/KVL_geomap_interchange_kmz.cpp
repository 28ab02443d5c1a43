#include "KVL_geomap_interchange_kmz.h"

#include <zip.h>

#include <climits>
#include <filesystem>
#include <memory>

#include "KVL_geomap_interchange_kml.h"

namespace {

constexpr const char* kDocument = "doc.kml";
// The most a KML document may hold, and the bytes of an image that its size is read from.
constexpr zip_uint64_t kMaxKml = 64u << 20;
constexpr zip_uint64_t kImageHeader = 1u << 20;

struct TZipCloser {
  void operator()(zip_t* Zip) const { zip_discard(Zip); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;

uint32_t BigEndian(std::string_view Bytes, std::size_t At, int Count) {
  uint32_t value = 0;
  for (int i = 0; i < Count; ++i) {
    value = value << 8 | static_cast<unsigned char>(Bytes[At + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Up to Limit bytes of the entry Index.
std::optional<std::string> ReadEntry(zip_t* Zip, zip_int64_t Index, zip_uint64_t Limit) {
  zip_stat_t stat;
  if (zip_stat_index(Zip, static_cast<zip_uint64_t>(Index), 0, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE)) {
    return std::nullopt;
  }
  const zip_uint64_t size = std::min(stat.size, Limit);
  zip_file_t* file = zip_fopen_index(Zip, static_cast<zip_uint64_t>(Index), 0);
  if (!file) return std::nullopt;
  std::string bytes(size, '\0');
  const zip_int64_t read = zip_fread(file, bytes.data(), size);
  zip_fclose(file);
  if (read < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(read));
  return bytes;
}

}  // namespace

namespace {

std::optional<TImageSize> HeaderSize(std::string_view Bytes) {
  constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
  constexpr std::size_t kBmpHeader = 26;  // file header, info header size, width, height
  if (Bytes.starts_with("BM") && Bytes.size() >= kBmpHeader) {
    // Little-endian; a negative height stores the rows from the top down.
    const auto little = [&Bytes](std::size_t At) {
      uint32_t value = 0;
      for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(Bytes[At + static_cast<std::size_t>(i)]);
      }
      return static_cast<int32_t>(value);
    };
    const int32_t width = little(18);
    const int32_t height = little(22);
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    return TImageSize{width, height < 0 ? -height : height};
  }
  if (Bytes.starts_with(kPng) && Bytes.size() >= 24) {
    const uint32_t width = BigEndian(Bytes, 16, 4);
    const uint32_t height = BigEndian(Bytes, 20, 4);
    if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return TImageSize{static_cast<int32_t>(width), static_cast<int32_t>(height)};
  }
  if (!Bytes.starts_with("\xFF\xD8")) return std::nullopt;
  // JPEG: the segments up to a start-of-frame marker, which holds the height and width.
  std::size_t at = 2;
  while (at + 4 <= Bytes.size()) {
    if (static_cast<unsigned char>(Bytes[at]) != 0xFF) return std::nullopt;
    const auto marker = static_cast<unsigned char>(Bytes[at + 1]);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const uint32_t length = BigEndian(Bytes, at + 2, 2);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame && at + 9 <= Bytes.size()) {
      return TImageSize{static_cast<int32_t>(BigEndian(Bytes, at + 7, 2)),
                        static_cast<int32_t>(BigEndian(Bytes, at + 5, 2))};
    }
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TImageSize> ImageSizeOfHeader(std::string_view Bytes) {
  const std::optional<TImageSize> size = HeaderSize(Bytes);
  if (!size || size->Width <= 0 || size->Height <= 0) return std::nullopt;
  return size;
}

TInterchangeResult SaveKmz(const TGeoCalibration& Calib, const std::string& ImagePath,
                           const std::string& Path) {
  const std::string imageName = std::filesystem::path(ImagePath).filename().string();
  std::string kml;
  if (TInterchangeResult r = FormatKml(Calib, imageName, kml); !r) return r;
  std::string image;
  if (!LoadInterchangeText(ImagePath, image)) {
    return InterchangeFailure(0, "cannot read the map image \"" + ImagePath + "\"");
  }
  int error = 0;
  TZip zip(zip_open(Path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!zip) return InterchangeFailure(0, "cannot write the file");
  // doc.kml first: readers take the first KML document of the archive.
  const std::pair<const std::string*, const std::string*> entries[] = {{nullptr, &kml},
                                                                        {&imageName, &image}};
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(zip.get(), bytes->data(), bytes->size(), 0);
    if (!source || zip_file_add(zip.get(), name ? name->c_str() : kDocument, source,
                                ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      return InterchangeFailure(0, std::string("cannot add to the archive: ") +
                                       zip_strerror(zip.get()));
    }
  }
  if (zip_close(zip.get()) != 0) {
    return InterchangeFailure(0, std::string("cannot write the file: ") + zip_strerror(zip.get()));
  }
  static_cast<void>(zip.release());
  return InterchangeOk();
}

TInterchangeResult LoadKmz(const std::string& Path, std::string& Kml, TImageSize& Image) {
  int error = 0;
  TZip zip(zip_open(Path.c_str(), ZIP_RDONLY, &error));
  if (!zip) return InterchangeFailure(0, "not a readable zip archive");
  zip_int64_t document = zip_name_locate(zip.get(), kDocument, ZIP_FL_NOCASE);
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; document < 0 && i < count; ++i) {
    const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
    if (name && std::string_view(name).ends_with(".kml")) document = i;
  }
  if (document < 0) return InterchangeFailure(0, "the archive holds no .kml document");
  zip_stat_t stat;
  if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(document), 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_SIZE) && stat.size > kMaxKml) {
    return InterchangeFailure(0, "the .kml document is larger than " +
                                     std::to_string(kMaxKml >> 20) + " MB");
  }
  std::optional<std::string> kml = ReadEntry(zip.get(), document, kMaxKml);
  if (!kml) return InterchangeFailure(0, "cannot read the .kml document");
  const std::string imageName = KmlImageName(*kml);
  const zip_int64_t image = zip_name_locate(zip.get(), imageName.c_str(), 0);
  if (imageName.empty() || image < 0) {
    return InterchangeFailure(0, "the archive holds no image \"" + imageName + "\"");
  }
  const std::optional<std::string> header = ReadEntry(zip.get(), image, kImageHeader);
  const std::optional<TImageSize> size = header ? ImageSizeOfHeader(*header) : std::nullopt;
  if (!size) {
    return InterchangeFailure(0, "the image \"" + imageName + "\" is not a JPEG, PNG or BMP image");
  }
  Kml = std::move(*kml);
  Image = *size;
  return InterchangeOk();
}
