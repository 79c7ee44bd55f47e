#pragma once
// Clean-up steps of a start-up sequence: each acquired thing registers one step, and the
// steps run last first, each once. Steps still registered when the list dies run then;
// an exception from one of them is dropped so that the rest still run.

#include <functional>
#include <utility>
#include <vector>

namespace qmx {

class CleanupList {
public:
    using Step = std::function<void()>;

    CleanupList() = default;
    CleanupList(const CleanupList&) = delete;
    CleanupList& operator=(const CleanupList&) = delete;
    CleanupList(CleanupList&& other) noexcept : m_steps(std::move(other.m_steps)) { other.m_steps.clear(); }
    ~CleanupList() { RunNoThrow(); }

    void Add(Step step) { m_steps.push_back(std::move(step)); }

    // Moves the steps of `other` behind this list's own, keeping their order.
    void Append(CleanupList&& other)
    {
        for (auto& step : other.m_steps)
            m_steps.push_back(std::move(step));
        other.m_steps.clear();
    }

    // Each step leaves the list before it runs, so a step that throws is not run again.
    void Run()
    {
        while (!m_steps.empty()) {
            Step step = std::move(m_steps.back());
            m_steps.pop_back();
            if (step)
                step();
        }
    }

    void RunNoThrow() noexcept
    {
        while (!m_steps.empty()) {
            try {
                Run();
            } catch (...) {
            }
        }
    }

    bool empty() const noexcept { return m_steps.empty(); }
    std::size_t size() const noexcept { return m_steps.size(); }

private:
    std::vector<Step> m_steps;
};

} // namespace qmx
