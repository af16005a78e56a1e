# The R side of bench/scale-vs-r: reads a CSV of judgements (no ties), fits BradleyTerry2::BTm and
# writes the abilities, as `zevo-pair scale --model bt` does.
#   Rscript bench/scale-bt.R FILE.csv
suppressPackageStartupMessages(library(BradleyTerry2))
d <- read.csv(commandArgs(TRUE)[1], colClasses = "character")
objects <- unique(as.vector(t(d[, c("first", "second")])))
p1 <- factor(d$first, levels = objects)
p2 <- factor(d$second, levels = objects)
win1 <- as.integer(d$winner == d$first)
fit <- BTm(cbind(win1, 1 - win1), p1, p2)
cat(format(c(0, coef(fit)), digits = 15), sep = "\n")
cat(format(c(0, sqrt(diag(vcov(fit)))), digits = 15), sep = "\n")
