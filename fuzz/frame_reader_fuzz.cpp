// The frame reader on any byte stream: the frames it hands out are the stream's own, in
// order, each within the size limit, and it ends with a status, never a crash. Each frame
// then goes through the strict JSON parser the connections use.

#include "fuzz_support.h"

#include <codec/json_io.h>
#include <wire/socket_io.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using uvo::remoting::wire::FrameReader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The whole stream must fit the pipe: nothing else writes it.
    if (size < 1 || size > 60000)
        return 0;
    const std::uint32_t limits[] = {1, 7, 64, 4096, uvo::remoting::wire::kDefaultMaxMessageSize};
    const std::uint32_t limit = limits[data[0] % 5];
    const std::string_view stream = fuzz::Text(data + 1, size - 1);

    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    if (::write(fds[1], stream.data(), stream.size()) != static_cast<ssize_t>(stream.size()))
        std::abort();
    ::close(fds[1]);

    static uvo::remoting::codec::JsonParser parser;
    FrameReader reader(limit);
    std::size_t offset = 0;
    std::string_view payload;
    FrameReader::Status status;
    while ((status = reader.Next(fds[0], payload)) == FrameReader::Status::Frame) {
        if (payload.empty() || payload.size() > limit || offset + 4 + payload.size() > stream.size())
            std::abort();
        const auto* header = reinterpret_cast<const std::uint8_t*>(stream.data() + offset);
        const std::uint32_t length = (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16) |
                                     (std::uint32_t(header[2]) << 8) | header[3];
        if (length != payload.size() || stream.substr(offset + 4, length) != payload)
            std::abort();
        offset += 4 + length;
        Json::Value value;
        std::string error;
        parser.Parse(payload, value, error);
    }
    if (status == FrameReader::Status::Closed && offset != stream.size())
        std::abort();
    if (status == FrameReader::Status::TimedOut)
        std::abort();
    ::close(fds[0]);
    return 0;
}
