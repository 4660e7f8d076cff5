/*
 * Writes an MPEG system stream file from pictures a callback paints, with an optional sine tone as
 * its sound. The settings are checked first, then the encoders and their streams are set up, and
 * the header is written. Each picture is then painted, converted to YUV and encoded, followed by
 * enough sound to reach that picture's end. Both encoders are flushed before the trailer. One
 * packet and one frame are reused throughout, and any failure returns false with a reason.
 */
#include "host/MovieEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {
namespace {

constexpr int kSampleRate = 44100;

// Owns every FFmpeg object of one export, so each early return frees whatever had been made by
// then. The streams belong to the output context and are not freed separately.
struct Writer {
  AVFormatContext* output = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();

  ~Writer() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (output != nullptr) {
      // Freeing the format context does not close its file, so the file is closed first, while the
      // context can still be reached.
      if (output->pb != nullptr) {
        avio_closep(&output->pb);
      }
      avformat_free_context(output);
    }
  }

  // Sends one frame (or null to flush) and writes every packet that comes out.
  bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* input) {
    if (avcodec_send_frame(codec, input) < 0) {
      return false;
    }
    for (;;) {
      const int r = avcodec_receive_packet(codec, packet);
      // Neither is a failure: EAGAIN means the encoder wants another frame before it gives more,
      // and EOF means a flush has finished.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
        return true;
      }
      if (r < 0) {
        return false;
      }
      // The encoder counts in its own ticks, while the muxer may choose others when the header is
      // written. With a 1/90000 stream time base, picture 1 at 25 fps becomes 3600.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(output, packet) < 0) {
        return false;
      }
    }
  }
};

uint8_t Clamp(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

double Red(uint32_t c) { return (c >> 16) & 0xFF; }
double Green(uint32_t c) { return (c >> 8) & 0xFF; }
double Blue(uint32_t c) { return c & 0xFF; }

// Studio-range BT.601, the matrix the decoder applies back; chroma from the mean of each 2 x 2 block.
void ToYuv(const std::vector<uint32_t>& rgb, int width, int height, AVFrame* frame) {
  for (int row = 0; row < height; ++row) {
    // Rows are stepped by linesize, which may exceed the width because of alignment padding.
    uint8_t* luma = frame->data[0] + row * frame->linesize[0];
    for (int x = 0; x < width; ++x) {
      const uint32_t c = rgb[static_cast<size_t>(row) * width + x];
      // Black gives 16 and white 16 + 0.8588 * 255, rounded to 235.
      luma[x] = Clamp(16 + 0.2568 * Red(c) + 0.5041 * Green(c) + 0.0979 * Blue(c));
    }
  }
  for (int row = 0; row < height / 2; ++row) {
    for (int x = 0; x < width / 2; ++x) {
      double r = 0;
      double g = 0;
      double b = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const uint32_t c = rgb[static_cast<size_t>(row * 2 + dy) * width + x * 2 + dx];
          r += Red(c);
          g += Green(c);
          b += Blue(c);
        }
      }
      r /= 4;
      g /= 4;
      b /= 4;
      // The weights in each chroma line sum to zero, so any grey lands on 128; pure blue gives 240
      // here.
      frame->data[1][row * frame->linesize[1] + x] = Clamp(128 - 0.1482 * r - 0.2910 * g + 0.4392 * b);
      frame->data[2][row * frame->linesize[2] + x] = Clamp(128 + 0.4392 * r - 0.3678 * g - 0.0714 * b);
    }
  }
}

bool Fail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

}  // namespace

bool WriteMovieFile(const std::string& path, const MovieEncoding& encoding, const MovieFramePainter& paint,
                    std::string* error) {
  const int fps = encoding.framesPerSecond;
  // Sizes must be even because each chroma sample covers a 2 x 2 block, and MPEG-1 stores them in
  // 12 bits, hence 4095. A tone must stay below half the sample rate; 0 means no sound stream.
  if (encoding.width < 2 || encoding.width > 4095 || encoding.height < 2 || encoding.height > 4095 ||
      encoding.width % 2 != 0 || encoding.height % 2 != 0 || encoding.frameCount < 1 ||
      (fps != 24 && fps != 25 && fps != 30 && fps != 50 && fps != 60) || encoding.toneHz < 0 ||
      encoding.toneHz >= kSampleRate / 2 || !paint) {
    return Fail(error, "movie settings out of range for " + path);
  }
  // This level applies to the whole process, not just this export.
  av_log_set_level(AV_LOG_ERROR);
  Writer w;
  if (w.packet == nullptr || w.frame == nullptr ||
      avformat_alloc_output_context2(&w.output, nullptr, "mpeg", path.c_str()) < 0) {
    return Fail(error, "no MPEG system stream writer for " + path);
  }
  const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  w.video = videoCodec != nullptr ? avcodec_alloc_context3(videoCodec) : nullptr;
  if (w.video == nullptr) {
    return Fail(error, "no MPEG-1 video encoder");
  }
  w.video->width = encoding.width;
  w.video->height = encoding.height;
  w.video->time_base = AVRational{1, fps};
  w.video->framerate = AVRational{fps, 1};
  w.video->pix_fmt = AV_PIX_FMT_YUV420P;
  w.video->gop_size = 0;  // every picture a key picture: flat colours come back exactly
  w.video->max_b_frames = 0;
  // The fixed quality below takes effect only with this flag; it is given in lambda units, here
  // for quantiser 2.
  w.video->flags |= AV_CODEC_FLAG_QSCALE;
  w.video->global_quality = FF_QP2LAMBDA * 2;
  // Has to be set before the encoder opens, since that is when it decides where its headers go.
  if (w.output->oformat->flags & AVFMT_GLOBALHEADER) {
    w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if (avcodec_open2(w.video, videoCodec, nullptr) < 0) {
    return Fail(error, "the MPEG-1 video encoder refused its settings");
  }
  w.videoStream = avformat_new_stream(w.output, nullptr);
  if (w.videoStream == nullptr || avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0) {
    return Fail(error, "cannot add the video stream");
  }
  w.videoStream->time_base = w.video->time_base;

  if (encoding.toneHz > 0) {
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    w.audio = audioCodec != nullptr ? avcodec_alloc_context3(audioCodec) : nullptr;
    if (w.audio == nullptr) {
      return Fail(error, "no MPEG audio layer II encoder");
    }
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    w.audio->sample_rate = kSampleRate;
    w.audio->bit_rate = 192000;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&w.audio->ch_layout, &stereo);
    w.audio->time_base = AVRational{1, kSampleRate};
    if (avcodec_open2(w.audio, audioCodec, nullptr) < 0) {
      return Fail(error, "the audio encoder refused its settings");
    }
    w.audioStream = avformat_new_stream(w.output, nullptr);
    if (w.audioStream == nullptr || avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) < 0) {
      return Fail(error, "cannot add the audio stream");
    }
    w.audioStream->time_base = w.audio->time_base;
  }

  // Key pictures at a fixed quality carry no bit rate of their own: a generous multiplex rate keeps
  // the stream's clock from running ahead of large pictures.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "muxrate", "40000000", 0);
  const bool opened = avio_open(&w.output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
                      avformat_write_header(w.output, &options) >= 0;
  // Freed whether or not opening worked, as the header call leaves unused options in the
  // dictionary.
  av_dict_free(&options);
  if (!opened) {
    return Fail(error, "cannot write " + path);
  }

  // One buffer serves all pictures, so the painter finds the previous picture in it, and zeros the
  // first time.
  std::vector<uint32_t> pixels(static_cast<size_t>(encoding.width) * encoding.height, 0);
  int64_t samplesWritten = 0;
  // Widened before multiplying: beyond 48,695 pictures the product would not fit 32 bits. For
  // example, 30 pictures at 24 fps need 55,125 samples.
  const int64_t totalSamples = static_cast<int64_t>(encoding.frameCount) * kSampleRate / fps;
  for (int i = 0; i < encoding.frameCount; ++i) {
    // The frame alternates between picture and sound, so its old buffer and fields are dropped and
    // set anew each time. A fresh buffer also leaves alone any the encoder still references.
    av_frame_unref(w.frame);
    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = encoding.width;
    w.frame->height = encoding.height;
    if (av_frame_get_buffer(w.frame, 0) < 0) {
      return Fail(error, "out of memory encoding " + path);
    }
    paint(i, pixels.data());
    ToYuv(pixels, encoding.width, encoding.height, w.frame);
    w.frame->pts = i;
    if (!w.Encode(w.video, w.videoStream, w.frame)) {
      return Fail(error, "video encoding failed for " + path);
    }
    // Sound up to the end of this picture, in whole encoder frames.
    const int64_t soundUntil = std::min(totalSamples, static_cast<int64_t>(i + 1) * kSampleRate / fps);
    // At 25 fps a picture lasts 1764 samples. With 1152-sample encoder frames, picture 0 writes
    // two (2304), picture 1 two more (4608, past 3528) and picture 2 just one. The last frame is
    // written whole, so sound may run slightly past the total.
    while (w.audio != nullptr && samplesWritten < soundUntil) {
      av_frame_unref(w.frame);
      w.frame->format = AV_SAMPLE_FMT_S16;
      w.frame->sample_rate = kSampleRate;
      w.frame->nb_samples = w.audio->frame_size;
      av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
      if (av_frame_get_buffer(w.frame, 0) < 0) {
        return Fail(error, "out of memory encoding " + path);
      }
      int16_t* samples = reinterpret_cast<int16_t*>(w.frame->data[0]);
      for (int s = 0; s < w.audio->frame_size; ++s) {
        // Time comes from the running sample count, so the sine continues unbroken from one
        // encoder frame to the next.
        const double t = static_cast<double>(samplesWritten + s) / kSampleRate;
        const int16_t value =
            static_cast<int16_t>(std::lround(encoding.toneAmplitude * std::sin(2.0 * M_PI * encoding.toneHz * t)));
        samples[s * 2] = value;
        samples[s * 2 + 1] = value;
      }
      w.frame->pts = samplesWritten;
      samplesWritten += w.audio->frame_size;
      if (!w.Encode(w.audio, w.audioStream, w.frame)) {
        return Fail(error, "audio encoding failed for " + path);
      }
    }
  }
  // A null frame makes an encoder give up what it still holds. This must precede the trailer,
  // after which no packet can be added.
  if (!w.Encode(w.video, w.videoStream, nullptr) || (w.audio != nullptr && !w.Encode(w.audio, w.audioStream, nullptr))) {
    return Fail(error, "encoding failed at the end of " + path);
  }
  if (av_write_trailer(w.output) < 0) {
    return Fail(error, "cannot finish " + path);
  }
  return true;
}

}  // namespace host
