// ours
#include "RecordingPresenter.h"

// std
#include <algorithm>

namespace quendle {

// Stands in for the message boxes of a window under test. Each call is noted in a public list
// before the answer queue is looked at, so a question for which no answer was queued still shows
// in the record. A test queues its answers before it triggers the window and reads the lists
// afterwards.
void RecordingPresenter::present(
    QWidget* owner, const QString& text, MessageIcon icon, const QString& title)
{
    boxes.push_back({ owner, text, icon, title });
}

SaveAnswer RecordingPresenter::askToSave(
    QWidget* owner, const QString& question, const QString& detail, const QString& title)
{
    questions.push_back({ owner, question, detail, title });
    if (answers.empty())
        return SaveAnswer::Cancel;
    const SaveAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

OutsideChangeAnswer RecordingPresenter::askAboutOutsideChange(
    QWidget*, const QString& text, const QString&)
{
    outsideQuestions.push_back(text);
    if (outsideAnswers.empty())
        return OutsideChangeAnswer::Cancel;
    const OutsideChangeAnswer answer = outsideAnswers.front();
    outsideAnswers.pop_front();
    return answer;
}

// Compares the whole text, so a box that merely contains it does not count.
bool RecordingPresenter::sawText(const QString& text) const
{
    return std::any_of(
        boxes.begin(), boxes.end(), [&](const Box& box) { return box.text == text; });
}

bool RecordingPresenter::sawTitle(const QString& title) const
{
    return std::any_of(
        boxes.begin(), boxes.end(), [&](const Box& box) { return box.title == title; });
}

} // namespace quendle
