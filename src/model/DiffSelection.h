/*
 * Holds one of four mutually exclusive choices in a variant, each alternative carrying just the
 * data it needs. The static factories build the value, value() hands it out for visiting, and
 * commitOf() draws the commit from whichever alternative has one. Equality needs the same
 * alternative with equal fields.
 */
#pragma once

#include "CommitInfo.h"
#include "FileChange.h"
#include "WorkingChange.h"

#include <optional>
#include <variant>

namespace velmara {

// What the detail window's diff pane shows.
class DiffSelection
{
public:
    struct Working {
        WorkingChange change;
        friend bool operator==(const Working &, const Working &) = default;
    };
    struct Commit {
        CommitInfo commit;
        friend bool operator==(const Commit &, const Commit &) = default;
    };
    // Carries the same data as Commit but is a type of its own, so the two never compare equal,
    // even for the same commit.
    struct CommitAll {
        CommitInfo commit;
        friend bool operator==(const CommitAll &, const CommitAll &) = default;
    };
    struct CommitFile {
        CommitInfo commit;
        FileChange file;
        friend bool operator==(const CommitFile &, const CommitFile &) = default;
    };
    using Value = std::variant<Working, Commit, CommitAll, CommitFile>;

    // Left implicit so that the factories below can return a bare Value.
    DiffSelection(Value value) : m_value(std::move(value)) {}

    static DiffSelection working(WorkingChange change) { return Value(Working{std::move(change)}); }
    static DiffSelection commit(CommitInfo commit) { return Value(Commit{std::move(commit)}); }
    static DiffSelection commitAll(CommitInfo commit) { return Value(CommitAll{std::move(commit)}); }
    static DiffSelection commitFile(CommitInfo commit, FileChange file)
    {
        return Value(CommitFile{std::move(commit), std::move(file)});
    }

    const Value &value() const { return m_value; }
    // The commit of the three commit cases; a working selection has none.
    std::optional<CommitInfo> commitOf() const;

    friend bool operator==(const DiffSelection &, const DiffSelection &) = default;

private:
    Value m_value;
};

inline std::optional<CommitInfo> DiffSelection::commitOf() const
{
    // Working has no commit member, so without if constexpr the else branch would not compile for
    // it.
    return std::visit(
        [](const auto &v) -> std::optional<CommitInfo> {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Working>)
                return std::nullopt;
            else
                return v.commit;
        },
        m_value);
}

} // namespace velmara
