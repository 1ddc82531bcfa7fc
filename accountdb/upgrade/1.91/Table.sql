-- From 1.9: a dismantling records the value its approval took the product out of stock at.
ALTER TABLE CKDepart ADD COLUMN OutCostAmount {money};
