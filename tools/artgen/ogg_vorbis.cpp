/*
 * Turns mono float samples into an Ogg Vorbis stream in memory and back again. When encoding,
 * samples are cut into blocks, blocks become packets, packets are gathered into pages, and the
 * pages are appended to a byte vector; a drain step after each write carries whatever is finished
 * down that chain. When decoding, vorbisfile pulls bytes from a vector through a read callback,
 * and the first channel is collected until the stream ends.
 */
#include "tools/artgen/ogg_vorbis.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace artgen {
namespace {

constexpr int kSerialNumber = 0x4C584354;  // fixed, for reproducible files
constexpr int kBlock = 1024;

void AppendPage(const ogg_page& page, std::vector<unsigned char>& out) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Moves every finished packet of the encoder into the stream and every full page into `out`.
void Drain(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, std::vector<unsigned char>& out) {
  // The encoder gives out a block only once it has buffered enough samples, so one call may yield
  // none or several. Because vorbis_analysis gets no packet to fill, the packets have to be
  // fetched through the bitrate calls.
  while (vorbis_analysis_blockout(&dsp, &block) == 1) {
    vorbis_analysis(&block, nullptr);
    vorbis_bitrate_addblock(&block);
    ogg_packet packet;
    while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
      ogg_stream_packetin(&stream, &packet);
      ogg_page page;
      while (ogg_stream_pageout(&stream, &page)) AppendPage(page, out);
    }
  }
}

struct MemoryReader {
  const std::vector<unsigned char>* bytes;
  size_t at = 0;
};

// Behaves like fread on the vector. With 10 bytes left and requests for 8 single bytes, it returns
// 8, then 2, then 0, which vorbisfile takes as the end of the data.
size_t ReadMemory(void* target, size_t size, size_t count, void* source) {
  auto* reader = static_cast<MemoryReader*>(source);
  size_t wanted = size * count;
  size_t left = reader->bytes->size() - reader->at;
  size_t n = std::min(wanted, left);
  std::memcpy(target, reader->bytes->data() + reader->at, n);
  reader->at += n;
  return size ? n / size : 0;
}

}  // namespace

std::vector<unsigned char> EncodeOggVorbis(const std::vector<float>& samples, int sampleRate, float quality) {
  std::vector<unsigned char> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (samples.empty() || vorbis_encode_init_vbr(&info, 1, sampleRate, quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "lexicarta-artgen");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, kSerialNumber);

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // The headers are flushed without waiting for a full page, because Vorbis audio must begin on a
  // fresh page.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) AppendPage(page, out);

  // The last piece may be short: 2500 samples go in as 1024, 1024 and 452.
  for (size_t at = 0; at < samples.size(); at += kBlock) {
    int n = static_cast<int>(std::min<size_t>(kBlock, samples.size() - at));
    float** buffer = vorbis_analysis_buffer(&dsp, n);
    std::copy_n(samples.data() + at, n, buffer[0]);
    vorbis_analysis_wrote(&dsp, n);
    Drain(dsp, block, stream, out);
  }
  // Writing zero samples lets the encoder release its last blocks, so it must be drained once more
  // and the unfilled last page flushed.
  vorbis_analysis_wrote(&dsp, 0);  // end of stream
  Drain(dsp, block, stream, out);
  while (ogg_stream_flush(&stream, &page)) AppendPage(page, out);

  // The info is cleared last because the encoder state refers to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::optional<DecodedSound> DecodeOggVorbis(const std::vector<unsigned char>& bytes, std::string& error) {
  MemoryReader reader{&bytes};
  // With no seek callback the stream is read once from front to back; with no close callback the
  // bytes stay with the caller.
  ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
    error = "not an Ogg Vorbis stream";
    return std::nullopt;
  }
  DecodedSound sound;
  vorbis_info* info = ov_info(&file, -1);
  sound.sampleRate = static_cast<int>(info->rate);
  sound.channels = info->channels;
  int section = 0;
  while (true) {
    float** pcm = nullptr;
    // The count is per channel, and `pcm` points into the decoder's own buffers, so the samples
    // are copied before the next read. A negative count, which can also mean a gap in the data,
    // discards everything gathered so far.
    long n = ov_read_float(&file, &pcm, 4096, &section);
    if (n == 0) break;
    if (n < 0) {
      ov_clear(&file);
      error = "damaged Ogg Vorbis stream";
      return std::nullopt;
    }
    sound.samples.insert(sound.samples.end(), pcm[0], pcm[0] + n);
  }
  ov_clear(&file);
  return sound;
}

}  // namespace artgen
