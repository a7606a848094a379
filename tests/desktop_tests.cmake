# desktop tests
