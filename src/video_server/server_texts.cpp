/*
 * Builds the texts of plain answers and errors; Content-Length counts the reason alone, so "Not
 * Found" gives 9.
 */
#include "video_server/server_texts.h"

#include <cstring>

namespace pacewise {

std::string system_error_text(int error_number) {
  return std::strerror(error_number);
}

std::string plain_response_head(int code, std::string_view reason) {
  std::string head = "HTTP/1.1 " + std::to_string(code) + " ";
  head.append(reason);
  head += "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(reason.size()) +
          "\r\nConnection: close\r\n\r\n";
  return head;
}

}  // namespace pacewise
