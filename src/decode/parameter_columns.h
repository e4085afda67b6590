// SPDX-License-Identifier: GPL-3.0-or-later
// Machine-friendly names of the 103 parameters, by row of the parameter
// table: lower case, words joined by "_", the unit at the end ("-Z
// SolarVolt" in V is minus_z_solar_volt_v). The column heads of the table
// file, where spreadsheets and data tools want names without blanks or signs.
#pragma once

#include <array>
#include <string_view>

#include "decode/parameter_table.h"

namespace kwel {

inline constexpr std::array<std::string_view, kParameterCount> kParameterColumns = {
    "daughter_a_tmp_c",  // 0
    "daughter_b_tmp_c",
    "three_v_pl_tmp_c",
    "rf_amp_tmp_c",
    "atmel_pwr_curr_a",
    "atmel_pwr_bus_v",
    "three_v_pwr_curr_a",
    "three_v_pwr_bus_v",
    "three_v_pl_pwr_curr_a",
    "three_v_pl_pwr_bus_v",
    "five_v_pl_pwr_curr_a",  // 10
    "five_v_pl_pwr_bus_v",
    "daughter_a_pwr_curr_a",
    "daughter_a_pwr_bus_v",
    "daughter_b_pwr_curr_a",
    "daughter_b_pwr_bus_v",
    "fuel_gauge1_volt_v",
    "fuel_gauge1_curr_a",
    "fuel_gauge1_accum_mah",
    "minus_z_solar_volt_v",
    "minus_z_solar_curr_a",  // 20
    "minus_z_temp_c",
    "minus_x_solar_volt_v",
    "minus_x_solar_curr_a",
    "minus_x_temp_c",
    "plus_x_solar_volt_v",
    "plus_x_solar_curr_a",
    "plus_x_temp_c",
    "minus_y_solar_volt_v",
    "minus_y_solar_curr_a",
    "minus_y_temp_c",  // 30
    "plus_y_solar_volt_v",
    "plus_y_solar_curr_a",
    "plus_y_temp_c",
    "user_cpu_time",
    "nice_cpu_time",
    "sys_cpu_time",
    "idle_cpu_time",
    "processes",
    "procs_running",
    "procs_blocked",  // 40
    "mem_free_kb",
    "buffers_kb",
    "cached_kb",
    "vmalloc_total_kb",
    "vmalloc_used_kb",
    "data_free_kb",
    "sdcard_free_kb",
    "lo_bytes",
    "lo_pkts",
    "nand_erasures",  // 50
    "beacon_cnt",
    "time",
    "boot_time",
    "long_dur_counter",
    "rx_count",
    "tx_count",
    "rx_bytes",
    "tx_bytes",
    "digipeats_per_hour",
    "digipeats_remaining",  // 60
    "last_rssi",
    "call1",
    "call1_last_rssi",
    "call1_last_rx",
    "call2",
    "call2_last_rssi",
    "call2_last_rx",
    "call3",
    "call3_last_rssi",
    "call3_last_rx",  // 70
    "heartbeat",
    "errors",
    "warnings",
    "sat_goals",
    "unsat_goals",
    "heap_usage_curr_k",
    "udp_cmd_rx_cnt",
    "dsqee_committed",
    "dsqee_failed",
    "ini_count",  // 80
    "act_count",
    "conflicts",
    "instance",
    "compared_ok",
    "successful_goals",
    "heart_ring",
    "time_to_next_goal",
    "time_to_next_contact_boundary",
    "gstx_reboot_cnt",
    "soc_lwn_cnt",  // 90
    "gstx_pwr_sensor_curr_a",
    "gstx_pwr_sensor_volt_v",
    "pib_temp_c",
    "ppp_rx_errs8",
    "ppp_tx_errs8",
    "ppp_tx_pkts",
    "ppp_rx_pkts",
    "ppp_tx_bytes",
    "ppp_rx_bytes",
    "azimuth_deg",  // 100
    "elevation_deg",
    "illumination_pct",
};

namespace table_detail {

// Lower-case letters, digits and "_", starting with a letter, none twice.
constexpr bool columnsAreMachineFriendly() {
  for (std::size_t i = 0; i < kParameterColumns.size(); ++i) {
    const std::string_view name = kParameterColumns[i];
    if (name.empty() || name.front() < 'a' || name.front() > 'z' || name.back() == '_')
      return false;
    for (const char c : name)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kParameterColumns[j] == name) return false;
  }
  return true;
}

}  // namespace table_detail

static_assert(table_detail::columnsAreMachineFriendly());
static_assert(kParameterColumns[19] == "minus_z_solar_volt_v");

// The row of a parameter by its grid name ("-Z SolarVolt") or its table
// column name ("minus_z_solar_volt_v"); -1 for neither. Without case, ASCII
// letters match in either case; no two rows' names differ in case alone.
inline int parameterRowNamed(std::string_view name, bool ignoreCase = false) {
  const auto same = [ignoreCase](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      char x = a[i];
      char y = b[i];
      if (ignoreCase) {
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
      }
      if (x != y) return false;
    }
    return true;
  };
  for (int row = 0; row < kParameterCount; ++row) {
    const auto at = static_cast<std::size_t>(row);
    if (same(kParameterTable[at].name, name) || same(kParameterColumns[at], name)) return row;
  }
  return -1;
}

}  // namespace kwel
