// The peer that the map image benchmarks are measured beside: a JPEG file read into memory and
// decoded by libjpeg-turbo into 32-bit pixels, at full size or with its DCT scaling.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

// The pixels of File at 1/Denominator of its size (1, 2, 4 or 8), BGRX.
inline std::vector<unsigned char> DecodeWithLibjpegTurbo(const std::string& File,
                                                         unsigned int Denominator = 1) {
  std::vector<unsigned char> data;
  if (std::FILE* in = std::fopen(File.c_str(), "rb")) {
    std::fseek(in, 0, SEEK_END);
    data.resize(static_cast<size_t>(std::ftell(in)));
    std::fseek(in, 0, SEEK_SET);
    data.resize(std::fread(data.data(), 1, data.size(), in));
    std::fclose(in);
  }
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRX;
  info.scale_num = 1;
  info.scale_denom = Denominator;
  jpeg_start_decompress(&info);
  std::vector<unsigned char> pixels(size_t{info.output_width} * info.output_height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + size_t{info.output_scanline} * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels;
}
