// The line labels of a results file, shared by its writer and its reader so
// the two cannot drift apart. All CP866.
#pragma once
#include <string_view>

#include "platform/base/cp866.h"

inline constexpr std::string_view RESULTS_SURNAME = cp866("Фамилия: ");               // line 1
inline constexpr std::string_view RESULTS_TOPIC = cp866("Тема занятия: ");            // line 2
inline constexpr std::string_view RESULTS_QUESTION = cp866("Вопрос N");              // each answer
inline constexpr std::string_view RESULTS_TIME = cp866("  время: ");
inline constexpr std::string_view RESULTS_RULE =
    "__________________________________________________________";                    // 58 underscores
inline constexpr std::string_view RESULTS_GRADE = cp866("Ваша ориентировочная оценка: ");
inline constexpr std::string_view RESULTS_RIGHT = cp866("правильных ответов: ");
inline constexpr std::string_view RESULTS_SELF = cp866("из них по самооценке: ");
inline constexpr std::string_view RESULTS_WRONG = cp866("неверных ответов: ");
inline constexpr std::string_view RESULTS_MINUTES = cp866("затраченное время: ");
