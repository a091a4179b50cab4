// ax7ctl serve against the simulated box in virtual time, from outside: a real HTTP and
// WebSocket client on an ephemeral port, judged by status, answers and the reports in the trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "params/param_names.h"
#include "support/frame_capture.h"
#include "support/http_client.h"
#include "support/serve_process.h"
#include "support/window_edits.h"

namespace ax7 {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using nlohmann::json;
using test::http::verb;

class ServeCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("ax7ctl-serve-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string trace() const { return (dir_ / "trace.txt").string(); }

  // serve on the simulated box in virtual time, on a free loopback port unless `listen` says.
  std::unique_ptr<test::ServeProcess> serve(std::vector<std::string> extra = {},
                                            const std::string& listen = "127.0.0.1:0") {
    std::vector<std::string> args = {"--device", "sim", "--virtual-time", "--trace", trace()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"serve", "--listen", listen});
    return std::make_unique<test::ServeProcess>(args, dir_);
  }

  // The reports written after the box was read (0x62 is the last question of a read), up to
  // the close, without the status requests, as frame texts.
  std::vector<std::string> edits() const {
    std::vector<std::string> out;
    std::ifstream in(trace());
    for (std::string line; std::getline(in, line);) {
      if (line == "# close") break;
      if (line.rfind("> ", 0) != 0) continue;
      const std::string frame = test::tracedFrame(line);
      if (frame == "02 62") {
        out.clear();
      } else if (frame != "02 0E") {
        out.push_back(frame);
      }
    }
    return out;
  }

  fs::path dir_;
};

TEST_F(ServeCli, ValuesGoOutAsTheWindowSendsThem) {
  auto s = serve();
  ASSERT_NE(s->port(), 0) << s->output();
  EXPECT_THAT(s->output(0), StartsWith("listening on http://127.0.0.1:"));
  ASSERT_TRUE(s->waitConnected());
  const test::HttpReply put =
      test::httpPut(s->port(), "/api/v1/values",
                    R"({"mic1.volume": 55, "music.pitch": -2, "out3.delay": 12.3,
                        "out3.mute": "on", "mic2.route": "B"})");
  ASSERT_EQ(put.status, 200) << put.body;
  EXPECT_EQ(put.json()["applied"],
            json::parse(R"({"mic1.volume": 55, "music.pitch": -2, "out3.delay": 12.3,
                            "out3.mute": 1, "mic2.route": "B"})"));
  const json state = test::httpGet(s->port(), "/api/v1/state").json();
  EXPECT_EQ(state["values"]["mic1.volume"], 55);
  EXPECT_EQ(state["values"]["out3.delay"], 12.3);
  ASSERT_EQ(s->stop(), 0);

  test::WindowEdits w;
  w.window.SetParam(Param::MicVolume, 0, 55);
  w.window.SetParam(Param::MusicPitch, -2);
  w.window.SetChannelDelay(2, float(123 / 10.0));
  w.window.SetParam(Param::ChannelMute, 2, 1);
  w.window.SetParam(Param::MicToA, 1, 0);
  w.window.SetParam(Param::MicToB, 1, 100);
  EXPECT_EQ(edits(), w.frames());
}

TEST_F(ServeCli, EveryEndpointAnswers) {
  auto s = serve();
  ASSERT_TRUE(s->waitConnected()) << s->output();
  const uint16_t port = s->port();

  const test::HttpReply params = test::httpGet(port, "/api/v1/params");
  ASSERT_EQ(params.status, 200);
  const json table = params.json();
  EXPECT_EQ(table["api_version"], 1);
  ASSERT_EQ(table["params"].size(), ParamNames().size());
  EXPECT_EQ(table["params"][0]["name"], ParamNames()[0].name);
  EXPECT_EQ(table["params"][0]["block"], ParamNames()[0].block);

  const json state = test::httpGet(port, "/api/v1/state").json();
  EXPECT_EQ(state["connected"], true);
  EXPECT_EQ(state["mode"], 1);
  EXPECT_EQ(state["values"].size(), ParamNames().size());
  EXPECT_TRUE(state["status"].contains("mic_levels"));
  EXPECT_EQ(state["status"]["wireless"].size(), 2u);

  const test::HttpReply modeFile = test::httpGet(port, "/api/v1/modefile");
  ASSERT_EQ(modeFile.status, 200);
  EXPECT_EQ(modeFile.body.size(), 2130u);

  struct Case {
    verb method;
    std::string target, body;
    int status;
    const char* says;
  };
  const std::string apo = "Filter 1: ON PK Fc 1000 Hz Gain -3.0 dB Q 1.41\n";
  const Case cases[] = {
      // Its own settings back: nothing differs (before anything below changes them).
      {verb::put, "/api/v1/modefile", modeFile.body, 200, "\"differences\":0"},
      {verb::put, "/api/v1/modefile", "not a mode file", 400, "not a mode file"},
      {verb::get, "/", "", 200, "<!DOCTYPE html>"},
      {verb::get, "/api/v1/eq/mic_a?format=rew", "", 200, "Filter Settings file"},
      {verb::get, "/api/v1/eq/out1?format=json", "", 200, "\"bands\""},
      {verb::get, "/api/v1/eq/mic-b", "", 200, "Filter"},
      {verb::get, "/api/v1/eq/mic_a?format=wav", "", 400, "format must be"},
      {verb::get, "/api/v1/eq/mic_a?format=auto", "", 400, "format must be"},
      {verb::get, "/api/v1/eq/nosuch", "", 404, "no EQ set"},
      {verb::post, "/api/v1/eq/mic_a?format=apo", apo, 200, "\"exact\""},
      {verb::post, "/api/v1/eq/mic_a", "not an EQ file", 400, "nothing changed"},
      {verb::post, "/api/v1/mode/save", R"({"mode": 2})", 200, "\"saved\":2"},
      {verb::post, "/api/v1/mode/save", R"({"mode": "2"})", 400, "1..4"},
      {verb::post, "/api/v1/mode/recall", R"({"mode": 5})", 400, "1..4"},
      {verb::post, "/api/v1/mode/recall", R"({"mode": 0})", 400, "1..4"},
      {verb::delete_, "/api/v1/values", "", 405, "not allowed"},
      {verb::post, "/api/v1/state", "{}", 405, "not allowed"},
      {verb::get, "/api/v1/ws", "", 426, "WebSocket"},
      {verb::get, "/api/v1/nothing", "", 404, "not found"},
      {verb::get, "/index.php", "", 404, "not found"},
  };
  for (const Case& c : cases) {
    const test::HttpReply r = test::httpRequest(port, c.method, c.target, c.body);
    EXPECT_EQ(r.status, c.status) << c.target << "\n" << r.body;
    EXPECT_THAT(r.body, HasSubstr(c.says)) << c.target;
  }
  // The import went to the box, after a snapshot of what it held.
  const json bands = test::httpGet(port, "/api/v1/eq/mic_a?format=json").json();
  EXPECT_THAT(bands.dump(), HasSubstr("1000"));
  EXPECT_FALSE(fs::is_empty(dir_ / "data" / "ax7-control" / "snapshots"));

  // A recall reads the box again; the page of values follows the mode.
  ASSERT_EQ(test::httpPost(port, "/api/v1/mode/recall", R"({"mode": 3})").status, 200);
  ASSERT_TRUE(s->waitConnected());
  EXPECT_EQ(test::httpGet(port, "/api/v1/state").json()["mode"], 3);
  EXPECT_EQ(s->stop(), 0);
  std::ifstream in(trace());
  const std::string all(std::istreambuf_iterator<char>(in), {});
  EXPECT_THAT(all, HasSubstr("> 020401")) << "the save into M2";
  EXPECT_THAT(all, HasSubstr("> 020502")) << "the recall of M3";
}

TEST_F(ServeCli, BadInputIsRefusedAndNothingApplied) {
  auto s = serve();
  ASSERT_TRUE(s->waitConnected()) << s->output();
  const uint16_t port = s->port();
  std::string manyNames = "{";
  for (int i = 0; i < 10000; ++i) manyNames += (i ? "," : "") + ("\"n" + std::to_string(i) + "\": 1");
  manyNames += "}";

  struct Case {
    std::string body;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {R"({"mic1.volume": })", 400, "not valid JSON"},
      {"", 400, "not valid JSON"},
      {"[1, 2]", 400, "must be a JSON object"},
      {"{}", 400, "no values"},
      {R"({"mic1.volume": [1]})", 400, "mic1.volume: a number"},
      {R"({"mic1.volume": null})", 400, "mic1.volume: a number"},
      {R"({"mic1.volume": {"v": 1}})", 400, "mic1.volume: a number"},
      {R"({"mic1.volume": "loud"})", 400, "mic1.volume=loud"},
      {R"({"nosuch.name": 1})", 400, "no such name"},
      {R"({"mic1.volume": 101})", 400, "mic1.volume=101"},
      {R"({"mic1.volume": -1})", 400, "mic1.volume=-1"},
      {R"({"mic1.volume": 50.5})", 400, "mic1.volume=50.5"},
      {R"({"mic1.volume": "NaN"})", 400, "mic1.volume=NaN"},
      {R"({"mic1.volume": "inf"})", 400, "mic1.volume=inf"},
      {R"({"mic1.volume": "-Infinity"})", 400, "mic1.volume=-Infinity"},
      {R"({"mic1.volume": NaN})", 400, "not valid JSON"},
      {R"({"mic1.volume": Infinity})", 400, "not valid JSON"},
      {R"({"mic1.volume": 1e400})", 400, "not valid JSON"},
      {R"({"mic1.volume": 10, "out9.mute": 1})", 400, "out9.mute=1"},
      {R"({"mic_a.eq.3.type": "LP", "mic_a.eq.3.q": 5})", 400, "mic_a.eq.3.q=5"},
      {manyNames, 400, "only"},
  };
  for (const Case& c : cases) {
    const test::HttpReply r = test::httpPut(port, "/api/v1/values", c.body);
    EXPECT_EQ(r.status, c.status) << c.body.substr(0, 80) << "\n" << r.body;
    EXPECT_THAT(r.body, HasSubstr(c.says)) << c.body.substr(0, 80);
    EXPECT_THAT(r.body, HasSubstr("nothing applied")) << c.body.substr(0, 80);
  }

  // What no client should send: each a clear status, the server still serving.
  const std::string header = "PUT /api/v1/values HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  struct Raw {
    const char* what;
    std::string bytes;
    int status;
  };
  const Raw raws[] = {
      {"10 MB body", header + "Content-Length: 10000000\r\n\r\n{\"mic1.volume\": 1", 413},
      {"10 MB chunked body",
       header + "Transfer-Encoding: chunked\r\n\r\n989680\r\n" + std::string(2000000, ' '), 413},
      {"a mode file above 64 KiB",
       "PUT /api/v1/modefile HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 70000\r\n\r\n", 413},
      {"1 MB header",
       "GET /api/v1/state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(1 << 20, 'a') +
           "\r\n\r\n",
       431},
      {"not HTTP", "HELLO\r\n\r\n", 400},
      {"path outside", "GET /../../etc/passwd HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404},
      {"path outside the API", "GET /api/v1/../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 403},
      {"encoded path", "GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404},
      {"another host name (DNS rebinding)",
       "GET /api/v1/state HTTP/1.1\r\nHost: evil.example:8744\r\n\r\n", 403},
      {"a page of another host",
       "POST /api/v1/mode/recall HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://evil.example\r\n"
       "Content-Type: text/plain\r\nContent-Length: 10\r\n\r\n{\"mode\":2}",
       403},
  };
  for (const Raw& r : raws) {
    EXPECT_EQ(test::rawStatus(port, r.bytes), r.status) << r.what;
  }

  const test::HttpReply after = test::httpGet(port, "/api/v1/state");
  ASSERT_EQ(after.status, 200) << "still serving";
  EXPECT_EQ(after.json()["values"]["mic1.volume"], 80);
  EXPECT_EQ(after.json()["mode"], 1);
  EXPECT_EQ(s->stop(), 0);
  for (const std::string& frame : edits()) {
    EXPECT_THAT(frame, ::testing::Not(StartsWith("02 09"))) << "nothing applied";
    EXPECT_THAT(frame, ::testing::Not(StartsWith("02 85"))) << "nothing applied";
    EXPECT_THAT(frame, ::testing::Not(StartsWith("02 05"))) << "no recall";
  }
}

TEST_F(ServeCli, WebSocketClientsSeeEveryChangeWhoeverMadeIt) {
  auto s = serve();
  ASSERT_TRUE(s->waitConnected()) << s->output();
  const uint16_t port = s->port();
  test::WsClient a(port), b(port);
  ASSERT_TRUE(a.ok() && b.ok());
  for (test::WsClient* c : {&a, &b}) {
    const auto state = c->next();
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["type"], "state");
    EXPECT_EQ((*state)["connected"], true);
    EXPECT_EQ((*state)["values"]["mic1.volume"], 80);
  }
  auto hasValue = [](const char* name, const json& v) {
    return [name, v](const json& m) { return m["values"].contains(name) && m["values"][name] == v; };
  };

  a.send({{"type", "set"}, {"values", {{"mic1.volume", 33}}}});
  EXPECT_TRUE(a.until("applied", hasValue("mic1.volume", 33)));
  for (test::WsClient* c : {&a, &b}) EXPECT_TRUE(c->until("values", hasValue("mic1.volume", 33)));

  ASSERT_EQ(test::httpPut(port, "/api/v1/values", R"({"mic2.volume": 44})").status, 200);
  for (test::WsClient* c : {&a, &b}) EXPECT_TRUE(c->until("values", hasValue("mic2.volume", 44)));
  EXPECT_TRUE(b.until("status", [](const json& m) { return m["status"].contains("music_format"); }));

  struct Case {
    std::string message;
    const char* says;
  };
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"[]", "must be a JSON object"},
      {R"({"values": {}})", "\"type\" expected"},
      {R"({"type": "dance"})", "unknown message type"},
      {R"({"type": "set", "values": 5})", "\"values\": {...}"},
      {R"({"type": "set", "values": {"mic1.volume": 500}})", "mic1.volume=500"},
      {R"({"type": "set", "values": {"mic1.volume": 1, "nosuch": 1}})", "nosuch=1"},
      {R"({"type": "set", "values": {"mic1.volume": "NaN"}})", "mic1.volume=NaN"},
  };
  for (const Case& c : cases) {
    b.sendText(c.message);
    const auto answer = b.until("error");
    ASSERT_TRUE(answer) << c.message;
    EXPECT_THAT((*answer)["error"].get<std::string>(), HasSubstr(c.says)) << c.message;
  }
  EXPECT_EQ(test::httpGet(port, "/api/v1/state").json()["values"]["mic1.volume"], 33)
      << "nothing applied";
  EXPECT_EQ(s->stop(), 0);
}

TEST_F(ServeCli, BurstToOneSliderEndsAtTheLastValueForEveryClient) {
  auto s = serve();
  ASSERT_TRUE(s->waitConnected()) << s->output();
  const uint16_t port = s->port();
  test::WsClient sender(port), slow(port);
  ASSERT_TRUE(sender.ok() && slow.ok());
  ASSERT_TRUE(sender.next());  // the state
  // The slow client reads nothing while the burst goes on. The last value comes only once.
  const int last = 77;
  for (int i = 0; i < 1000; ++i) {
    sender.send({{"type", "set"}, {"values", {{"mic1.volume", i < 999 ? i % 50 : last}}}});
  }
  auto isLast = [last](const json& m) { return m["values"].value("mic1.volume", -1) == last; };
  const auto wait = std::chrono::seconds(60);  // a sanitizer build takes its time
  EXPECT_TRUE(sender.until("applied", isLast, wait));
  EXPECT_TRUE(sender.until("values", isLast, wait));
  ASSERT_EQ((*slow.next())["type"], "state");
  EXPECT_TRUE(slow.until("values", isLast, wait)) << "a slow client never loses the last value";
  EXPECT_EQ(test::httpGet(port, "/api/v1/state").json()["values"]["mic1.volume"], last);
  ASSERT_EQ(s->stop(), 0);

  // The box got the last value last; the queue may have merged any of the others.
  test::WindowEdits w;
  w.window.SetParam(Param::MicVolume, 0, last);
  const std::vector<std::string> sent = edits();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), w.frames().back());
  EXPECT_LE(sent.size(), 1000u);
}

TEST_F(ServeCli, TokenGuardsEverythingButThePage) {
  auto s = serve({}, "0.0.0.0:0");
  ASSERT_NE(s->port(), 0) << s->output();
  const uint16_t port = s->port();
  const std::string printed = s->output();
  EXPECT_THAT(printed, StartsWith("listening on http://0.0.0.0:"));
  const size_t at = printed.find("#token=");
  ASSERT_NE(at, std::string::npos) << printed;
  const std::string token = printed.substr(at + 7, printed.find('\n', at) - at - 7);
  EXPECT_GE(token.size(), 32u) << "128 bits";
  EXPECT_THAT(printed, HasSubstr("\u2588")) << "the QR code";
  const fs::path tokenFile = dir_ / "config" / "ax7-control" / "token";
  struct stat st {};
  ASSERT_EQ(stat(tokenFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const test::Headers bearer = {{"Authorization", "Bearer " + token}};
  ASSERT_TRUE(s->waitConnected(true, bearer));

  struct Case {
    const char* what;
    std::string target;
    test::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"no token", "/api/v1/state", {}, 401},
      {"wrong token", "/api/v1/state", {{"Authorization", "Bearer 0123456789abcdef0123456789abcdef"}}, 401},
      {"not bearer", "/api/v1/state", {{"Authorization", "Basic " + token}}, 401},
      {"token in the query of a request", "/api/v1/state?token=" + token, {}, 401},
      {"the token", "/api/v1/state", bearer, 200},
      {"the page", "/", {}, 200},
  };
  for (const Case& c : cases) EXPECT_EQ(test::httpGet(port, c.target, c.headers).status, c.status) << c.what;
  EXPECT_EQ(test::httpPut(port, "/api/v1/values", R"({"mic1.volume": 3})").status, 401);

  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  struct WsCase {
    const char* what;
    std::string target;
    test::Headers headers;
    bool accepted;
    int status;
  };
  const WsCase wsCases[] = {
      {"no token", "/api/v1/ws", {}, false, 401},
      {"wrong token", "/api/v1/ws?token=nope", {}, false, 401},
      {"token in the query", "/api/v1/ws?token=" + token, {}, true, 101},
      {"token in the header", "/api/v1/ws", bearer, true, 101},
      {"same origin", "/api/v1/ws?token=" + token, {{"Origin", origin}}, true, 101},
      {"foreign origin", "/api/v1/ws?token=" + token, {{"Origin", "http://evil.example"}}, false, 403},
      {"foreign port", "/api/v1/ws?token=" + token, {{"Origin", "http://127.0.0.1:1"}}, false, 403},
  };
  for (const WsCase& c : wsCases) {
    EXPECT_EQ(test::upgradeStatus(port, c.target, c.headers), c.status) << c.what;
    EXPECT_EQ(test::WsClient(port, c.target, c.headers).ok(), c.accepted) << c.what;
  }
  EXPECT_EQ(test::httpGet(port, "/api/v1/state", bearer).json()["values"]["mic1.volume"], 80);
  ASSERT_EQ(s->stop(), 0);

  // The token is kept and not shown again.
  s = serve({}, "0.0.0.0:0");
  ASSERT_NE(s->port(), 0);
  EXPECT_THAT(s->output(), ::testing::Not(HasSubstr(token)));
  EXPECT_THAT(s->output(), HasSubstr("requests need the token kept in"));
  EXPECT_EQ(test::httpGet(s->port(), "/api/v1/params", bearer).status, 200);
  ASSERT_EQ(s->stop(), 0);

  // A token others can read is no secret: refused, and nothing served.
  fs::permissions(tokenFile, fs::perms::others_read, fs::perm_options::add);
  s = serve({}, "0.0.0.0:0");
  EXPECT_EQ(s->port(), 0);
  EXPECT_EQ(s->stop(), 1);
}

TEST_F(ServeCli, LimitsKeepTheServerServing) {
  auto s = serve();
  ASSERT_TRUE(s->waitConnected()) << s->output();
  const uint16_t port = s->port();

  // 200 clients at once: each is answered, the ones beyond the limit with 503.
  test::asio::io_context ioc;
  std::vector<std::unique_ptr<test::tcp::socket>> sockets;
  const std::string request = "GET /api/v1/params HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  for (int i = 0; i < 200; ++i) {
    auto socket = std::make_unique<test::tcp::socket>(ioc);
    socket->connect({test::asio::ip::make_address("127.0.0.1"), port});
    sockets.push_back(std::move(socket));
  }
  // Nothing is asked yet, so every connection the server took stays open, and the last one is
  // past the limit however slowly the server accepts (a quick server that answers and closes
  // would otherwise never hold 200 at once).
  auto answer = [](test::tcp::socket& socket) {
    test::beast::flat_buffer buffer;
    test::http::response<test::http::string_body> res;
    test::beast::error_code ec;
    test::http::read(socket, buffer, res, ec);
    EXPECT_FALSE(ec) << ec.message();
    return res.result_int();
  };
  EXPECT_EQ(answer(*sockets.back()), 503);
  // The server takes connections in order, so every other refusal has arrived by now; those are
  // read as they are (a refused connection closes soon and would reset a request sent to it).
  sockets.pop_back();
  for (auto& socket : sockets) {
    if (socket->available() == 0) test::asio::write(*socket, test::asio::buffer(request));
  }
  int ok = 0, busy = 1;
  for (auto& socket : sockets) {
    const unsigned status = answer(*socket);
    if (status == 200) ++ok;
    if (status == 503) ++busy;
  }
  EXPECT_EQ(ok + busy, 200);
  EXPECT_GT(busy, 0);
  EXPECT_GE(ok, 100);
  sockets.clear();

  // A WebSocket frame that says it holds 100 MB: closed as too big, before any of it is kept.
  // (The server may not have seen every close above yet.)
  std::unique_ptr<test::WsClient> client;
  for (int i = 0; i < 200 && !(client && client->ok()); ++i) {
    if (client) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    client = std::make_unique<test::WsClient>(port);
  }
  test::WsClient& ws = *client;
  ASSERT_TRUE(ws.ok());
  ASSERT_TRUE(ws.next());
  std::string frame = {char(0x81), char(0xFF)};
  const uint64_t size = 100ull * 1000 * 1000;
  for (int shift = 56; shift >= 0; shift -= 8) frame += char((size >> shift) & 0xFF);
  frame += std::string(4, '\x11') + std::string(1000, 'x');
  ws.sendRaw(frame);
  std::optional<json> m;
  while ((m = ws.next())) {
  }
  EXPECT_EQ(ws.closeReason().code, test::websocket::close_code::too_big) << ws.error().message();

  ASSERT_EQ(test::httpGet(port, "/api/v1/state").status, 200) << "still serving";
  EXPECT_EQ(s->stop(), 0);
}

TEST_F(ServeCli, ClientsSeeTheBoxGoAndComeBack) {
  // How many reports the box takes until it is read.
  int readReports = 0;
  {
    auto s = serve();
    ASSERT_TRUE(s->waitConnected()) << s->output();
    ASSERT_EQ(s->stop(), 0);
    readReports = test::ReportsUntilRead(trace());
  }
  ASSERT_GT(readReports, 100);
  auto s = serve({"--sim-fault", "unplug-after=" + std::to_string(readReports + 3), "--sim-fault",
                  "replug-after=500"});
  ASSERT_TRUE(s->waitConnected()) << s->output();
  const uint16_t port = s->port();
  test::WsClient ws(port);
  ASSERT_TRUE(ws.ok());
  ASSERT_EQ((*ws.next())["connected"], true);
  for (int v = 1; v <= 5; ++v) {
    test::httpPut(port, "/api/v1/values", R"({"mic1.volume": )" + std::to_string(v) + "}");
  }
  EXPECT_TRUE(ws.until("connection", [](const json& m) { return m["connected"] == false; }));
  const auto back = ws.until("state", [](const json& m) { return m["connected"] == true; });
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["values"].size(), ParamNames().size());
  EXPECT_EQ(test::httpGet(port, "/api/v1/state").json()["connected"], true);
  EXPECT_EQ(s->stop(), 0);
  std::ifstream err(dir_ / "serve.err");
  EXPECT_THAT(std::string(std::istreambuf_iterator<char>(err), {}),
              HasSubstr("the box was disconnected"));
}

}  // namespace
}  // namespace ax7
