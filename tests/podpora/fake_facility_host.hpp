/*
 * Lets a facility run inside a unit test. Work it spawns goes to the host's own runtime, work for
 * the main loop runs inside the call itself, and both kinds of emit end in record, which appends
 * under a mutex. call_facility sends one command and turns the facility's callback into a return
 * value; the test then reads the events with sent.
 */
#pragma once
// A facility host without a shell: workers are threads of its own, main-loop
// tasks run at once, events are recorded. Answers are collected per call.

#include "kontext/kontext.hpp"
#include "podpora/fake_app_handle.hpp"
#include "shell/asynchronni_beh.hpp"
#include "shell/facility/facility.hpp"
#include "shell/facility/registry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace zv::test {

class FakeFacilityHost : public facility::Host {
public:
    struct Sent {
        std::string target; // empty: every window
        std::string event;
        std::string payload;
    };

    FakeFacilityHost() : m_context(build_app_context(EmbeddedAssets{})) {}

    const AppContext& context() const override { return m_context; }
    AppHandle& app() override { return handle; }
    void spawn(std::function<void()> task) override { m_workers.spawn(std::move(task)); }
    // Runs on the calling thread, so a worker's task stays on that worker, and a caller must not
    // hold a plain mutex that the task locks too.
    void run_on_main(std::function<void()> task) override { task(); }
    void emit(std::string_view event, std::string json) override { record({"", std::string(event), std::move(json)}); }
    void emit_to(std::string_view label, std::string_view event, std::string json) override
    {
        record({std::string(label), std::string(event), std::move(json)});
    }

    // Returns a copy made under the lock, so a test can walk it while workers go on emitting.
    std::vector<Sent> sent()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

    AppContext m_context;
    FakeAppHandle handle;

private:
    void record(Sent s)
    {
        std::lock_guard lock(m_mutex);
        m_sent.push_back(std::move(s));
    }

    std::mutex m_mutex;
    std::vector<Sent> m_sent;
    // Declared last so that it's destroyed first, before the list, mutex, handle and context that
    // its tasks may use.
    AsyncRuntime m_workers{1};
};

// Calls the facility command and waits for its one answer.
inline CommandAnswer call_facility(facility::Facility& f, std::string window, std::string command,
                                   nlohmann::json args = nlohmann::json::object())
{
    // Promise and counter are shared with the callback, so an answer that comes after the wait has
    // given up still finds them alive.
    auto promise = std::make_shared<std::promise<CommandAnswer>>();
    auto future = promise->get_future();
    auto count = std::make_shared<int>(0);
    facility::Call c{std::move(window), std::move(command), std::move(args)};
    f.call(std::move(c), [promise, count](CommandAnswer a) {
        // A second set_value would throw inside the facility; the counter turns it into a test
        // failure instead.
        if ((*count)++ == 0)
            promise->set_value(std::move(a));
        else
            ADD_FAILURE() << "a facility answered twice";
    });
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return CommandAnswer{false, "no answer"};
    return future.get();
}

} // namespace zv::test
