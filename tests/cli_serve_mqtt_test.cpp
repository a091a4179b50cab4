// ax7ctl serve on a real mosquitto broker, from outside: discovery configs, commands on set
// topics judged by the reports in the trace, state and availability, refusals, a broker that
// goes away and comes back, two boxes on one broker.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <map>
#include <string>
#include <vector>

#include "mqtt/discovery.h"
#include "params/param_names.h"
#include "support/cli_run.h"
#include "support/frame_capture.h"
#include "support/http_client.h"
#include "support/mqtt_broker.h"
#include "support/serve_process.h"
#include "support/window_edits.h"

namespace ax7 {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using nlohmann::json;
using test::MqttMessage;

constexpr const char* kBase = "ax7/SIM0001";

class ServeMqtt : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::MqttBroker::installed()) GTEST_SKIP() << "mosquitto is not installed";
    dir_ = fs::path(::testing::TempDir()) /
           ("ax7ctl-mqtt-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    broker_ = std::make_unique<test::MqttBroker>(dir_);
    ASSERT_TRUE(broker_->start());
  }
  void TearDown() override {
    broker_.reset();
    fs::remove_all(dir_);
  }
  std::string trace(const std::string& tag = "") const {
    return (dir_ / ("trace" + tag + ".txt")).string();
  }

  // serve on the simulated box in virtual time, on the broker only unless `serveArgs` say.
  std::unique_ptr<test::ServeProcess> serve(std::vector<std::string> global = {},
                                            std::vector<std::string> serveArgs = {"--no-http"},
                                            const std::string& tag = "") {
    std::vector<std::string> args = {"--device", "sim", "--virtual-time", "--trace", trace(tag)};
    args.insert(args.end(), global.begin(), global.end());
    args.insert(args.end(), {"serve", "--mqtt", broker_->url()});
    args.insert(args.end(), serveArgs.begin(), serveArgs.end());
    const fs::path home = dir_ / ("home" + tag);
    fs::create_directories(home);
    return std::make_unique<test::ServeProcess>(args, home);
  }

  // The reports after the box was read, up to the close, without status requests.
  std::vector<std::string> edits(const std::string& tag = "") const {
    std::vector<std::string> out;
    std::ifstream in(trace(tag));
    for (std::string line; std::getline(in, line);) {
      if (line == "# close") break;
      if (line.rfind("> ", 0) != 0) continue;
      std::string spaced;
      for (size_t i = 2; i + 1 < line.size(); i += 2) spaced += line.substr(i, 2) + " ";
      const std::string frame = test::frameHex(test::parseFrame(spaced));
      if (frame == "02 62") {
        out.clear();
      } else if (frame != "02 0E") {
        out.push_back(frame);
      }
    }
    return out;
  }

  static bool online(test::MqttClient& c, const std::string& base = kBase) {
    return c.waitTopic(base + "/availability", [](const std::string& p) { return p == "online"; });
  }
  static size_t configCount(const std::vector<MqttMessage>& all, const std::string& node) {
    size_t n = 0;
    for (const MqttMessage& m : all) {
      if (m.topic.find("/" + node + "/") != std::string::npos && m.topic.ends_with("/config")) ++n;
    }
    return n;
  }

  fs::path dir_;
  std::unique_ptr<test::MqttBroker> broker_;
};

TEST_F(ServeMqtt, DiscoveryConfigsCarryWhatHomeAssistantNeedsAndComeAgainWhenItIsBack) {
  test::MqttClient c(broker_->port());
  auto s = serve();
  ASSERT_TRUE(online(c)) << s->output();
  const size_t entities = mqtt::Entities().size();
  ASSERT_TRUE(c.waitFor([&](const auto& all) { return configCount(all, "ax7_SIM0001") >= entities; }));

  // The keys each component needs; a command topic wherever the value can be set.
  const std::map<std::string, std::vector<std::string>> required = {
      {"number", {"command_topic", "min", "max", "step"}},
      {"switch", {"command_topic", "payload_on", "payload_off"}},
      {"select", {"command_topic", "options"}},
      {"sensor", {}},
  };
  // Kept on the broker for whoever comes later.
  test::MqttClient late(broker_->port(), "homeassistant/#");
  ASSERT_TRUE(late.waitFor([&](const auto& all) { return all.size() >= entities; }));
  std::map<std::string, int> seen;
  for (const MqttMessage& m : late.messages()) {
    SCOPED_TRACE(m.topic);
    EXPECT_TRUE(m.retained);
    const std::string component = m.topic.substr(14, m.topic.find('/', 14) - 14);
    ASSERT_TRUE(required.count(component));
    const json config = json::parse(m.payload, nullptr, false);
    ASSERT_FALSE(config.is_discarded());
    for (const char* key : {"name", "unique_id", "state_topic", "availability_topic", "device"}) {
      EXPECT_TRUE(config.contains(key)) << key;
    }
    for (const std::string& key : required.at(component)) EXPECT_TRUE(config.contains(key)) << key;
    EXPECT_EQ(config["availability_topic"], std::string(kBase) + "/availability");
    EXPECT_EQ(config["device"]["identifiers"][0], "ax7_SIM0001");
    EXPECT_EQ(config["device"]["name"], "AX7 (SIM0001)");
    if (component == "number") {
      const std::string state = config["state_topic"];
      const ParamName* n = FindParamName(state.substr(state.rfind('/') + 1));
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(config["min"], n->minimum);
      EXPECT_EQ(config["max"], n->maximum);
    }
    ++seen[component];
  }
  EXPECT_EQ(seen["select"], 2);
  EXPECT_GE(seen["number"], 5);
  EXPECT_GE(seen["switch"], 4);
  EXPECT_GE(seen["sensor"], 4);

  c.clear();
  c.publish("homeassistant/status", "online");
  EXPECT_TRUE(c.waitFor([&](const auto& all) { return configCount(all, "ax7_SIM0001") >= entities; }));
  EXPECT_EQ(s->stop(), 0);
}

TEST_F(ServeMqtt, CommandsSendWhatTheWindowSendsAndEditsElsewhereReachTheStateTopics) {
  test::MqttClient c(broker_->port());
  auto s = serve({}, {"--listen", "127.0.0.1:0"});
  ASSERT_NE(s->port(), 0) << s->output();
  ASSERT_TRUE(online(c)) << s->output();
  ASSERT_TRUE(c.waitTopic(std::string(kBase) + "/state/music.volume",
                          [](const std::string&) { return true; }));
  ASSERT_TRUE(c.waitTopic(std::string(kBase) + "/status", [](const std::string& p) {
    const json doc = json::parse(p, nullptr, false);
    return !doc.is_discarded() && doc["wireless"][0].contains("battery_percent");
  }));
  // Through the command topic the discovery config names.
  std::string command;
  for (const MqttMessage& m : c.messages()) {
    if (m.topic == "homeassistant/number/ax7_SIM0001/music_volume/config") {
      command = json::parse(m.payload)["command_topic"];
    }
  }
  ASSERT_EQ(command, std::string(kBase) + "/set/music.volume");
  c.publish(command, "42");
  c.publish(std::string(kBase) + "/set/out3.mute", "on");
  EXPECT_TRUE(c.waitTopic(std::string(kBase) + "/state/music.volume",
                          [](const std::string& p) { return p == "42"; }));
  EXPECT_TRUE(c.waitTopic(std::string(kBase) + "/state/out3.mute",
                          [](const std::string& p) { return p == "1"; }));
  // An edit through HTTP appears on the broker too.
  ASSERT_EQ(test::httpPut(s->port(), "/api/v1/values", R"({"mic1.volume": 12})").status, 200);
  EXPECT_TRUE(c.waitTopic(std::string(kBase) + "/state/mic1.volume",
                          [](const std::string& p) { return p == "12"; }));
  ASSERT_EQ(s->stop(), 0);

  test::WindowEdits w;
  w.window.SetParam(Param::MusicMaster, 42);
  w.window.SetParam(Param::ChannelMute, 2, 1);
  w.window.SetParam(Param::MicVolume, 0, 12);
  EXPECT_EQ(edits(), w.frames());
}

TEST_F(ServeMqtt, BadPayloadsAreAnsweredAndChangeNothing) {
  test::MqttClient c(broker_->port());
  // A command kept on the broker would be applied again at every reconnect: never applied.
  c.publish(std::string(kBase) + "/set/music.volume", "5", true);
  auto s = serve();
  ASSERT_TRUE(online(c)) << s->output();
  ASSERT_TRUE(c.waitTopic(std::string(kBase) + "/error", [](const std::string& p) {
    return p.find("retained") != std::string::npos;
  }));
  c.publish(std::string(kBase) + "/set/music.volume", "", true);  // clears it
  struct Case {
    std::string name, payload;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"music.volume", "loud", "takes a number"},
      {"music.volume", "100", "music.volume=100"},
      {"music.pitch", "2.5", "music.pitch=2.5"},
      {"music.volume", std::string(1024 * 1024, '7'), "1048576 bytes"},
      {"no.such.name", "1", "no.such.name"},
      {"music.volume", "", "empty payload"},
      {"out1.mute", "maybe", "out1.mute=maybe"},
      {"mode", "M5", "M1..M4"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + "=" + k.payload.substr(0, 20));
    c.clear();
    c.publish(std::string(kBase) + "/set/" + k.name, k.payload);
    ASSERT_TRUE(c.waitTopic(std::string(kBase) + "/error", [&](const std::string& p) {
      const json e = json::parse(p, nullptr, false);
      return !e.is_discarded() && e["topic"] == std::string(kBase) + "/set/" + k.name &&
             e["error"].get<std::string>().find(k.error) != std::string::npos &&
             e["error"].get<std::string>().find("nothing changed") != std::string::npos;
    }));
  }
  EXPECT_EQ(s->stop(), 0);
  EXPECT_EQ(edits(), std::vector<std::string>());
}

TEST_F(ServeMqtt, UnplugSaysOfflineAndThePlugOnlineWithTheStateAgain) {
  // How many reports the box takes until it is read.
  int readReports = 0;
  {
    test::MqttClient c(broker_->port());
    auto s = serve();
    ASSERT_TRUE(online(c)) << s->output();
    ASSERT_EQ(s->stop(), 0);
    readReports = test::ReportsUntilRead(trace());
  }
  // The box goes away a few reports after it was read, and comes back.
  test::MqttClient c(broker_->port());
  c.publish(std::string(kBase) + "/availability", "", true);
  c.clear();
  auto s = serve({"--sim-fault", "unplug-after=" + std::to_string(readReports + 3), "--sim-fault",
                  "replug-after=300"});
  ASSERT_TRUE(c.waitFor([](const auto& all) {
    int changes = 0;
    std::string last;
    for (const MqttMessage& m : all) {
      if (m.topic != std::string(kBase) + "/availability" || m.payload.empty() ||
          m.payload == last) {
        continue;
      }
      last = m.payload;
      ++changes;
    }
    return changes >= 3 && last == "online";  // online, offline, online
  })) << s->output();
  c.clear();
  // Back and read again: the state is on the broker again (retained, for a new subscriber).
  test::MqttClient fresh(broker_->port(), std::string(kBase) + "/state/#");
  EXPECT_TRUE(fresh.waitFor([](const auto& all) { return all.size() >= ParamNames().size(); }));
  EXPECT_EQ(s->stop(), 0);
}

TEST_F(ServeMqtt, TheBrokerGoingAwayAndComingBackGetsEverythingAgain) {
  auto s = serve();
  {
    test::MqttClient c(broker_->port());
    ASSERT_TRUE(online(c)) << s->output();
  }
  broker_->stop();
  ASSERT_TRUE(broker_->start());  // the same port, without what it kept
  test::MqttClient c(broker_->port());
  EXPECT_TRUE(online(c)) << s->output();
  EXPECT_TRUE(c.waitTopic(std::string(kBase) + "/state/music.volume",
                          [](const std::string&) { return true; }));
  EXPECT_TRUE(s->running());
  EXPECT_EQ(s->stop(), 0);
  std::ifstream err(dir_ / "home" / "serve.err");
  EXPECT_THAT(std::string(std::istreambuf_iterator<char>(err), {}), HasSubstr("lost the MQTT broker"));
}

TEST_F(ServeMqtt, ABrokerDownAtStartLeavesHttpWorkingAndIsJoinedLater) {
  broker_->stop();
  auto s = serve({}, {"--listen", "127.0.0.1:0"});
  ASSERT_TRUE(s->waitConnected()) << s->output();
  ASSERT_TRUE(broker_->start());
  test::MqttClient c(broker_->port());
  EXPECT_TRUE(online(c)) << s->output();
  EXPECT_EQ(s->stop(), 0);
}

TEST_F(ServeMqtt, TwoBoxesAreTwoDevicesAndEachTakesItsOwnCommands) {
  test::MqttClient c(broker_->port());
  auto a = serve({"--sim-serial", "ROOM-A"}, {"--no-http"}, "a");
  auto b = serve({"--sim-serial", "ROOM/B+"}, {"--no-http"}, "b");
  ASSERT_TRUE(online(c, "ax7/ROOM-A")) << a->output();
  ASSERT_TRUE(online(c, "ax7/ROOM_B_")) << b->output();  // no wildcard or level from a serial
  c.publish("ax7/ROOM-A/set/music.volume", "11");
  c.publish("ax7/ROOM_B_/set/music.volume", "22");
  EXPECT_TRUE(c.waitTopic("ax7/ROOM-A/state/music.volume", [](const auto& p) { return p == "11"; }));
  EXPECT_TRUE(c.waitTopic("ax7/ROOM_B_/state/music.volume", [](const auto& p) { return p == "22"; }));
  EXPECT_TRUE(c.waitFor([](const auto& all) {
    return configCount(all, "ax7_ROOM-A") > 0 && configCount(all, "ax7_ROOM_B_") > 0;
  }));
  EXPECT_EQ(a->stop(), 0);
  EXPECT_EQ(b->stop(), 0);
  test::WindowEdits wa, wb;
  wa.window.SetParam(Param::MusicMaster, 11);
  wb.window.SetParam(Param::MusicMaster, 22);
  EXPECT_EQ(edits("a"), wa.frames());
  EXPECT_EQ(edits("b"), wb.frames());
}

// mqtts:// against a broker whose certificate a throw-away CA signed: trusted with that CA
// only; without it (the system's store) or with another CA it is refused, and said so.
TEST_F(ServeMqtt, TlsConnectsWithItsCaAndSaysWhyWithoutIt) {
  if (!test::makeCertificates(dir_, "ca", true) || !test::makeCertificates(dir_, "other", false)) {
    GTEST_SKIP() << "the openssl tool is not installed";
  }
  const uint16_t tlsPort = test::freePort();
  broker_.reset();
  broker_ = std::make_unique<test::MqttBroker>(
      dir_, 0, "allow_anonymous true\n" + test::MqttBroker::tlsListener(tlsPort, dir_, "ca"));
  ASSERT_TRUE(broker_->start());
  test::MqttClient c(broker_->port());  // on the plain listener of the same broker

  struct Case {
    const char* tag;
    std::string ca;       // empty: the system's store
    bool trusted;
  };
  // The refusals first: nothing of the box may be on the broker yet.
  const std::vector<Case> cases = {
      {"system-store", "", false},
      {"other-ca", (dir_ / "other.pem").string(), false},
      {"own-ca", (dir_ / "ca.pem").string(), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tag);
    std::vector<std::string> args = {"--device", "sim", "--virtual-time", "serve", "--no-http",
                                     "--mqtt", "mqtts://127.0.0.1:" + std::to_string(tlsPort)};
    if (!k.ca.empty()) args.insert(args.end(), {"--mqtt-ca", k.ca});
    const fs::path home = dir_ / ("home-" + std::string(k.tag));
    fs::create_directories(home);
    auto s = std::make_unique<test::ServeProcess>(args, home);
    auto err = [&] {
      std::ifstream in(home / "serve.err");
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const char* said = k.trusted ? "connected to the MQTT broker" : "cannot reach the MQTT broker";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (err().find(said) == std::string::npos && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_THAT(err(), HasSubstr(said)) << s->output();
    if (k.trusted) {
      EXPECT_TRUE(online(c)) << err();
      EXPECT_TRUE(c.waitTopic(std::string(kBase) + "/state/music.volume",
                              [](const std::string&) { return true; }));
    } else {
      // The reason is the certificate's, and nothing reached the broker.
      EXPECT_THAT(err(), HasSubstr("certificate verify failed"));
      EXPECT_TRUE(s->running());  // tried again later, not given up
      for (const MqttMessage& m : c.messages()) EXPECT_EQ(m.topic.rfind(kBase, 0), std::string::npos);
    }
    EXPECT_EQ(s->stop(), 0);
  }
}

TEST(ServeMqttUsage, RefusesWhatCannotWorkBeforeTouchingTheBox) {
  const fs::path missing = fs::path(::testing::TempDir()) / "no-such-password-file";
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const std::vector<Case> cases = {
      {{"--mqtt", "mqtt://ha:secret@127.0.0.1"}, "AX7_MQTT_PASSWORD"},
      {{"--no-http"}, "--no-http needs --mqtt"},
      {{"--mqtt", "mqtt://127.0.0.1", "--no-http", "--listen", ":0"}, "exclude each other"},
      {{"--mqtt-prefix", "x"}, "--mqtt-prefix needs --mqtt"},
      {{"--mqtt", "mqtt://127.0.0.1", "--mqtt-ca", "ca.pem"}, "needs an mqtts://"},
      {{"--mqtt", "mqtt://127.0.0.1", "--mqtt-prefix", "a/#"}, "--mqtt-prefix"},
      {{"--mqtt", "mqtt://127.0.0.1", "--mqtt-password-file", "f"}, "needs a user name"},
      {{"--mqtt", "mqtt://u@127.0.0.1", "--mqtt-password-file", missing.string()}, "cannot read"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--device", "sim", "serve"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::CliRun r = test::ax7ctl(args);
    SCOPED_TRACE(r.err);
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr(c.error));
  }
}

}  // namespace
}  // namespace ax7
