// The web page's server script: a free port serves the page; a port in use
// is one line that says so and how to pick another, and a failing exit.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The build directory holds the page and the source directory the script, so a build without the
// page can be recognised and its tests skipped.
const std::string Page = std::string(KRAMBOLO_BUILD_DIR) + "/web";
const std::string Script = std::string(KRAMBOLO_SOURCE_DIR) + "/scripts/serve-web.sh";

// A socket listening on a port of its own on 127.0.0.1.
int listening_socket(uint16_t &port) {
  // The address is zeroed and its port left at 0, which makes bind pick a free port. getsockname
  // can report that number only after bind, hence the order of the calls below. On failure the
  // result is -1 and `port` keeps its old value.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// The status line the server answers GET / with, or empty.
std::string status_of_page(uint16_t port) {
  // A refused connection, a short write or an empty read all end in an empty string, which the
  // polling caller takes as "not up yet".
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
    const char request[] = "GET / HTTP/1.0\r\n\r\n";
    // sizeof counts the closing NUL, which is not part of the request.
    if (write(fd, request, sizeof request - 1) == ssize_t(sizeof request - 1)) {
      char buffer[256];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) answer.assign(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  // "HTTP/1.0 200 OK\r\n..." becomes "HTTP/1.0 200 OK"; without a '\r' the whole answer is kept.
  return answer.substr(0, answer.find('\r'));
}

TEST(ServeWeb, AFreePortServesThePage) {
  if (!fs::exists(Page + "/index.html")) GTEST_SKIP() << "no web page in this build";
  uint16_t port = 0;
  const int probe = listening_socket(port);
  ASSERT_GE(probe, 0);
  close(probe);  // free again, for the script
  TempFolder folder("krambolo-serve");
  const pid_t server = spawn({Script, Page, std::to_string(port)}, {}, KRAMBOLO_SOURCE_DIR,
                             (folder.path() / "stderr").string());
  std::string status;
  // Each try overwrites `status`, so the answer that ended the wait is the one checked below.
  const bool served = wait_for([&] { return !(status = status_of_page(port)).empty(); }, 30000);
  // The server is stopped before the assertions, since a failing ASSERT_TRUE returns at once and
  // would leave it running.
  kill(server, SIGTERM);
  wait_exit(server, 10000);
  ASSERT_TRUE(served) << read_text(folder.path() / "stderr");
  EXPECT_NE(status.find(" 200"), std::string::npos) << status;
}

TEST(ServeWeb, APortInUseIsOneLineAndAFailingExit) {
  if (!fs::exists(Page + "/index.html")) GTEST_SKIP() << "no web page in this build";
  uint16_t port = 0;
  const int taken = listening_socket(port);
  ASSERT_GE(taken, 0);
  TempFolder folder("krambolo-serve");
  const std::string errors = (folder.path() / "stderr").string();
  const pid_t server = spawn({Script, Page, std::to_string(port)}, {}, KRAMBOLO_SOURCE_DIR, errors);
  const int code = wait_exit(server, 30000);
  // The listener stays open until the script has been waited for, so the port is taken throughout.
  close(taken);
  EXPECT_NE(code, 0);
  // -1 would pass the check for a nonzero code, so it is ruled out separately.
  EXPECT_NE(code, -1) << "the script did not end";
  const std::string said = read_text(errors);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("port " + std::to_string(port)), std::string::npos) << said;
  EXPECT_NE(said.find("./run.sh --web PORT"), std::string::npos) << said;
}

}  // namespace
