// The server's own limits, with short time limits so they show in a test: a client that sends
// a byte at a time, wrong tokens, the number of clients. The box behind it is a stand-in that
// only keeps the values it is given.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "server/server.h"
#include "support/http_client.h"

namespace ax7 {
namespace {

using namespace std::chrono_literals;
using server::Json;
using server::Outcome;

class KeptValues final : public server::BoxControl {
 public:
  bool connected() override { return true; }
  int mode() override { return 1; }
  Json values() override { return {{"x", x_.load()}}; }
  Json status() override { return Json::object(); }
  Outcome setValues(const std::vector<std::pair<std::string, InputValue>>& pairs) override {
    x_ = int(std::get<double>(pairs.front().second));
    return {};
  }
  Outcome recallMode(int) override { return {}; }
  Outcome saveMode(int) override { return {}; }
  Outcome modeFile(std::vector<uint8_t>*) override { return {}; }
  Outcome writeModeFile(const std::vector<uint8_t>&) override { return {}; }
  Outcome exportEq(int, eqx::Format, std::string*) override { return {}; }
  Outcome importEq(int, const std::string&, eqx::Format) override { return {}; }

 private:
  std::atomic<int> x_{0};
};

server::ServerOptions shortLimits() {
  server::ServerOptions o;
  o.port = 0;
  o.requestTimeout = 300ms;
  o.wrongTokenDelay = 40ms;
  o.maxClients = 4;
  return o;
}

TEST(ServerLimits, ASlowClientIsClosedWhileOthersAreServed) {
  KeptValues box;
  server::Server srv(box, shortLimits());
  std::string error;
  ASSERT_TRUE(srv.start(&error)) << error;

  test::asio::io_context ioc;
  test::tcp::socket slow(ioc);
  slow.connect({test::asio::ip::make_address("127.0.0.1"), srv.port()});
  const std::string request = "GET /api/v1/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  bool closed = false;
  const auto start = std::chrono::steady_clock::now();
  for (char c : request) {
    test::beast::error_code ec;
    test::asio::write(slow, test::asio::buffer(&c, 1), ec);
    if (ec) {
      closed = true;
      break;
    }
    EXPECT_EQ(test::httpGet(srv.port(), "/api/v1/state").status, 200) << "others are served";
    std::this_thread::sleep_for(50ms);
    if (std::chrono::steady_clock::now() - start > 3s) break;
  }
  if (!closed) {
    // The close may show only when reading.
    char byte;
    test::beast::error_code ec;
    slow.read_some(test::asio::buffer(&byte, 1), ec);
    closed = ec == test::asio::error::eof || ec == test::asio::error::connection_reset;
  }
  EXPECT_TRUE(closed);
}

TEST(ServerLimits, WrongTokensAreCountedAndSlowedDown) {
  KeptValues box;
  server::ServerOptions o = shortLimits();
  o.token = "0123456789abcdef0123456789abcdef";
  server::Server srv(box, o);
  std::string error;
  ASSERT_TRUE(srv.start(&error)) << error;
  const test::Headers wrong = {{"Authorization", "Bearer 0123456789abcdef0123456789abcdee"}};
  // 40, 80, 160 ms: each try waits at least twice as long as the one before.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(test::httpPut(srv.port(), "/api/v1/values", R"({"x": 5})", wrong).status, 401);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, 280ms);
  EXPECT_EQ(srv.counts().wrongTokens, 3u);
  EXPECT_EQ(box.values()["x"], 0) << "nothing applied";
  const test::Headers right = {{"Authorization", "Bearer " + o.token}};
  EXPECT_EQ(test::httpGet(srv.port(), "/api/v1/state", right).status, 200);
  EXPECT_EQ(test::httpGet(srv.port(), "/api/v1/state").status, 401) << "a missing token";
  EXPECT_EQ(srv.counts().wrongTokens, 3u) << "a missing token is no wrong one";
}

TEST(ServerLimits, ClientsBeyondTheLimitAreToldSo) {
  KeptValues box;
  server::Server srv(box, shortLimits());
  std::string error;
  ASSERT_TRUE(srv.start(&error)) << error;
  std::vector<std::unique_ptr<test::WsClient>> kept;
  for (int i = 0; i < 4; ++i) {
    kept.push_back(std::make_unique<test::WsClient>(srv.port()));
    ASSERT_TRUE(kept.back()->ok());
  }
  EXPECT_EQ(test::httpGet(srv.port(), "/api/v1/state").status, 503);
  EXPECT_EQ(srv.counts().refusedClients, 1u);
  kept.pop_back();
  // The slot comes free once the server has seen the close.
  int status = 0;
  for (int i = 0; i < 100 && status != 200; ++i) {
    status = test::httpGet(srv.port(), "/api/v1/state").status;
    if (status != 200) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace ax7
