// What escapes a program's start-up is shown in an error box, not an abort.
#include <gtest/gtest.h>
#include <stdexcept>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "shared/ProgramMain.h"

// RunProgram passes the body's return value through, here 3; an exception gives 1 and one error
// box with the program name as its caption.
TEST(ProgramMainTest, AnEscapingExceptionIsShownAndGivesExitCodeOne)
{
    struct Case { const char *what; std::function<int()> body; int code; const char *text; };
    // The throwing lambdas state int as their result: without a return statement they would give
    // void and not fit the std::function.
    const Case cases[] = {
        {"normal exit", [] { return 3; }, 3, nullptr},
        {"registry", []() -> int { throw ERegistryException("Invalid data type for 'SysAdminPassword'"); }, 1,
         "Invalid data type for 'SysAdminPassword'"},
        {"standard", []() -> int { throw std::runtime_error("out of memory"); }, 1, "out of memory"},
        {"anything", []() -> int { throw 42; }, 1, "Unknown error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the box count starts from zero.
        Dialogs::ScopedAnswerer answers;
        EXPECT_EQ(RunProgram("Marovia", c.body), c.code);
        // A normal exit shows no box, so there is no last answer to compare.
        if (!c.text) {
            EXPECT_EQ(answers.Count(), 0);
            continue;
        }
        ASSERT_EQ(answers.Count(), 1);
        EXPECT_EQ(answers.Last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(answers.Last().caption, "Marovia");
        EXPECT_EQ(answers.Last().icon, Dialogs::DialogIcon::Error);
    }
}
