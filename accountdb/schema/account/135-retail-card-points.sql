-- Points added to or taken off member cards at the counter, written by the front end: one row per
-- change, a negative Point taking points off. A card's points are the sum of its rows.
CREATE TABLE QTAddCardPoint (
    AddCardNo           VARCHAR(30) NOT NULL PRIMARY KEY,
    CardsCode           VARCHAR(40) NOT NULL REFERENCES QTCards (CardsCode),
    Point               DOUBLE PRECISION DEFAULT 0,
    AddDate             {datetime},
    CashierNo           VARCHAR(20),
    Memo                VARCHAR(200)
);
CREATE INDEX IX_QTAddCardPoint_Card ON QTAddCardPoint (CardsCode);
