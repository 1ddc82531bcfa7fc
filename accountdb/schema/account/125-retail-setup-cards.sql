-- Retail back office: cashiers and their front-end rights, the one row of receipt and points
-- settings, discount bands by accumulated points, top-ups of stored-value cards, vouchers and the
-- one settings row of the mobile client. The two settings tables have a fixed key (always 1), so
-- that two workstations saving at once still leave one row.
CREATE TABLE QTCashier (
    CashierNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    CashierCode         VARCHAR(20) NOT NULL UNIQUE,
    CashierName         VARCHAR(50),
    ShopNo              VARCHAR(20) REFERENCES QTShop (ShopNo),
    Password            VARCHAR(40),
    PremiumType         INTEGER DEFAULT 0,
    PremiumRate         DOUBLE PRECISION DEFAULT 0,
    SysFlag             INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);
CREATE INDEX IX_QTCashier_ShopNo ON QTCashier (ShopNo);

CREATE TABLE QTCashierRight (
    CashierNo           VARCHAR(20) NOT NULL REFERENCES QTCashier (CashierNo),
    RightID             INTEGER NOT NULL,
    PRIMARY KEY (CashierNo, RightID)
);

CREATE TABLE QTSysSet (
    SysSetNo            INTEGER NOT NULL PRIMARY KEY CHECK (SysSetNo = 1),
    Header              VARCHAR(100),
    HeaderExplain       VARCHAR(200),
    FooterExplain       VARCHAR(200),
    Footer              VARCHAR(200),
    PrintContent        VARCHAR(40),
    PrintDiscount       VARCHAR(1) DEFAULT '0',
    PrintCardNo         VARCHAR(1) DEFAULT '0',
    PrintOrderNo        VARCHAR(1) DEFAULT '0',
    PrintDisAmount      VARCHAR(1) DEFAULT '0',
    PrintPOSEmployee    VARCHAR(1) DEFAULT '0',
    AmountPoint         INTEGER DEFAULT 2,
    PerJFAmount         DOUBLE PRECISION DEFAULT 0,
    SPNotDiscount       VARCHAR(1) DEFAULT '0',
    VIPNotDiscount      VARCHAR(1) DEFAULT '0',
    Voucher             VARCHAR(1) DEFAULT '0'
);

CREATE TABLE QTCardDiscount (
    IntegralNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    DownAmount          DOUBLE PRECISION,
    UpAmount            DOUBLE PRECISION,
    Discount            DOUBLE PRECISION
);

-- A top-up names its card by the printed number, as the front end does.
CREATE TABLE QTADDCardAmount (
    AddCardNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    CardsCode           VARCHAR(40) NOT NULL REFERENCES QTCards (CardsCode),
    EndAmount           {money},
    Amount              {money},
    AddDate             {datetime},
    Operator            VARCHAR(50)
);
CREATE INDEX IX_QTADDCardAmount_Card ON QTADDCardAmount (CardsCode);

CREATE TABLE QTVoucher (
    VoucherNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    VoucherCode         VARCHAR(40) NOT NULL UNIQUE,
    Amount              {money},
    BeginDate           {datetime},
    EndDate             {datetime},
    IsBack              INTEGER DEFAULT 0,
    IsWXTake            INTEGER DEFAULT 0,
    DownLogNo           INTEGER DEFAULT 0
);

CREATE TABLE MB_SysSet (
    SysSetNo            INTEGER NOT NULL PRIMARY KEY CHECK (SysSetNo = 1),
    RptLines            INTEGER,
    AddGoodsCount       INTEGER,
    Chart3D             VARCHAR(1) DEFAULT '0',
    ChartMonth          INTEGER DEFAULT 0,
    ChartQuantityTotal  INTEGER DEFAULT 0,
    ChartBar            INTEGER DEFAULT 0
);
