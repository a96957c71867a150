// Results files as a training run writes them, for the grade list and the
// answer viewer tests.
#pragma once
#include <string>

#include "platform/base/cp866.h"

inline std::string results_text(std::string_view surname, std::string_view topic, bool finished = true) {
  std::string t = "Фамилия: " + std::string(surname) + "\r\n" + "Тема занятия: " + std::string(topic) +
                  "\r\n  \r\nВопрос N 1   время: 14:30:02\r\nответ\r\n" + std::string(58, '_') + "\r\n";
  if (finished)
    t += "  \r\nВаша ориентировочная оценка: удовлетворительно\r\nправильных ответов:  3 \r\n"
         "из них по самооценке:  1 \r\nневерных ответов:  2 \r\nзатраченное время:  5 минут\r\n";
  return utf8_to_cp866(t);
}
