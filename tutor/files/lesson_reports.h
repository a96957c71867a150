// The lesson runner's messages about a faulty lesson file (CP866), shared
// with the lesson checker so a teacher reads the same words offline. The
// runner prints the question number after most of them.
#pragma once
#include <string_view>

#include "platform/base/cp866.h"

inline constexpr std::string_view REPORT_FIRST_ZERO = cp866("Номер 1-ого вопроса занятия=0");
inline constexpr std::string_view REPORT_NO_QUESTION = cp866("Переход на несуществующий вопрос");
inline constexpr std::string_view REPORT_NO_DOLLAR = cp866("Нет знака конца текста вопроса ($) в вопросе");
inline constexpr std::string_view REPORT_NO_HASH = cp866("Нет знака конца правильного ответа (#) в вопросе");
inline constexpr std::string_view REPORT_NOT_IN_INDEX = cp866("несоответствие файла терминов и ключей в ");
inline constexpr std::string_view REPORT_NO_BRANCHES = cp866("ошибка определения переходов");
inline constexpr std::string_view REPORT_BROKEN_HEADER = cp866("ошибка в файле терминов, после термина: ");
