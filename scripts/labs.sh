# Sourced by the scripts: reads the labs' names from labs.txt at the top of
# the tree ($top) into the array `labs`.
labs=()
while read -r lab_name _; do
  case "$lab_name" in ''|'#'*) continue ;; esac
  labs+=("$lab_name")
done < "$top/labs.txt"
unset lab_name
